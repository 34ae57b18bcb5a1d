/*
 * Puts the shared world state back to its start before each test and offers shortcuts for setting
 * up keys, objects and the player. The helpers write centre, size and box directly, skipping the
 * placement rules, and keep the three in agreement because the code under test may read any of
 * them.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "world/input_record.h"
#include "world/game.h"
#include "world/scene.h"
#include "world/world_state.h"

// Every world test starts from the start values, no keys held and no drawing.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetWorld();
        inputRecord = InputRecord{};
        scene = &noDrawing;
    }
    void TearDown() override { scene = &noDrawing; }

    // Replaces the whole set of held keys, so a second call releases those of the first.
    static void hold(std::initializer_list<int> keys) {
        inputRecord.held.reset();
        for (int k : keys) inputRecord.held.set(std::size_t(k));
    }

    // A terrain piece with the given box; centre and size follow from it.
    static KWterrain piece(float left, float right, float bottom, float top) {
        KWterrain t;
        t.box = {left, right, bottom, top};
        t.centre = {(left + right) / 2, (bottom + top) / 2};
        t.width = right - left;
        t.height = top - bottom;
        return t;
    }

    static KWcritter critterAt(float x, float y) {
        KWcritter c;
        c.centre = {x, y};
        c.width = c.height = 0.5f;
        c.box = boxAround(c.centre, 0.5f, 0.5f);
        return c;
    }

    static KWbullet bulletAt(int owner, float x, float y, Vec2 velocity = {0, 0}) {
        // The cast is needed: braces reject the narrowing from an int variable to the
        // constructor's float.
        KWbullet b{float(owner)};
        b.width = b.height = 0.05f;
        b.centre = {x, y};
        b.box = boxAround(b.centre, 0.05f, 0.05f);
        b.vel = velocity;
        return b;
    }

    static void placePlayer(float x, float y) {
        player.centre = {x, y};
        player.box = boxAround(player.centre, player.width, player.height);
    }

    Scene noDrawing;
};
