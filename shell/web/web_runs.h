#pragma once

#include <cstdint>

// The page's runs (web_runs.cpp), one at a time: a game, recorded in memory as
// kwplay --record records one; or a replay watched at its recorded pace, as
// kwplay plays one. The page starts and ends them through the functions that
// web_runs.cpp exports to it.

// Whether the world's platform questions are answered from the replay being
// watched rather than from the player's keys and the clock (web_answers.cpp).
extern bool answersFromScript;

// The game's clock: SDL's counter, stopped while the page holds the game
// (web_answers.cpp). A replay being watched keeps its pace on it too.
std::int64_t gameClock();

// A new game, recorded from its first frame; an earlier run ends first. False
// when its window cannot be opened (the page has been told).
bool startGameRun();
