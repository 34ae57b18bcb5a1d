/*
 * Records each drawing step of a frame as a Step before passing it on to the target, and drawInto
 * walks those steps in order to draw the frame again. A Step holds no object itself: its index
 * points into the list for its kind, so steps_ and the lists must grow and empty together. clear
 * starts the next frame by dropping the one before, so the capture holds one frame at a time.
 */
#include "frame_capture.h"

// `into` must not be this capture or lead back to it: its calls would change steps_ while the loop
// walks it.
void FrameCapture::drawInto(Scene& into) const {
    for (const Step& s : steps_) {
        switch (s.kind) {
        case Kind::clear: into.clear(); break;
        case Kind::backdrop: into.backdrop(); break;
        case Kind::reset: into.reset(); break;
        case Kind::view: into.viewTransform(s.scrollX); break;
        case Kind::corridor: into.corridor(); break;
        case Kind::centreLine: into.centreLine(); break;
        case Kind::terrain: into.terrain(terrain_[s.index]); break;
        case Kind::critter: into.critter(critters_[s.index]); break;
        case Kind::bullets: into.bullets(std::span(bullets_).subspan(s.index, s.count)); break;
        case Kind::character: into.character(characters_[s.index]); break;
        case Kind::levelComplete: into.levelCompleteText(); break;
        case Kind::gameOver: into.gameOverText(); break;
        case Kind::ghost: into.ghost(ghostBoxes_[s.index]); break;
        case Kind::ghostEnd: into.ghostEnd(ghostBoxes_[s.index], s.count == 1); break;
        case Kind::raceText: into.raceText(raceTexts_[s.index].c_str(), RaceTextPlace(s.count)); break;
        }
    }
}

// Empties the lists along with the steps, since indices count from 0 again in each frame, then
// keeps its own step so that drawInto clears too.
void FrameCapture::clear() {
    steps_.clear();
    terrain_.clear();
    critters_.clear();
    bullets_.clear();
    characters_.clear();
    ghostBoxes_.clear();
    raceTexts_.clear();
    levelComplete_ = gameOver_ = false;
    keep(Kind::clear);
    ForwardingScene::clear();
}

void FrameCapture::backdrop() {
    keep(Kind::backdrop);
    ForwardingScene::backdrop();
}

void FrameCapture::reset() {
    keep(Kind::reset);
    ForwardingScene::reset();
}

void FrameCapture::viewTransform(float scrollX) {
    steps_.push_back({Kind::view, scrollX});
    ForwardingScene::viewTransform(scrollX);
}

void FrameCapture::corridor() {
    keep(Kind::corridor);
    ForwardingScene::corridor();
}

void FrameCapture::centreLine() {
    keep(Kind::centreLine);
    ForwardingScene::centreLine();
}

void FrameCapture::terrain(const KWterrain& t) {
    // The index is the list's size before the push, which is where the copy lands; pushing the
    // object first would leave the index one too far.
    steps_.push_back({Kind::terrain, 0, terrain_.size()});
    terrain_.push_back(t);
    ForwardingScene::terrain(t);
}

void FrameCapture::critter(const KWcritter& c) {
    steps_.push_back({Kind::critter, 0, critters_.size()});
    critters_.push_back(c);
    ForwardingScene::critter(c);
}

void FrameCapture::bullets(std::span<const KWbullet> list) {
    // One step covers the whole list: calls with 3 and then 2 bullets give index 0, count 3 and
    // index 3, count 2. An empty list still keeps its step, with count 0.
    steps_.push_back({Kind::bullets, 0, bullets_.size(), list.size()});
    bullets_.insert(bullets_.end(), list.begin(), list.end());
    ForwardingScene::bullets(list);
}

void FrameCapture::character(const KWcharacter& p) {
    steps_.push_back({Kind::character, 0, characters_.size()});
    characters_.push_back(p);
    ForwardingScene::character(p);
}

void FrameCapture::levelCompleteText() {
    keep(Kind::levelComplete);
    levelComplete_ = true;
    ForwardingScene::levelCompleteText();
}

void FrameCapture::gameOverText() {
    keep(Kind::gameOver);
    gameOver_ = true;
    ForwardingScene::gameOverText();
}

void FrameCapture::ghost(const Rect& box) {
    steps_.push_back({Kind::ghost, 0, ghostBoxes_.size()});
    ghostBoxes_.push_back(box);
    ForwardingScene::ghost(box);
}

void FrameCapture::ghostEnd(const Rect& box, bool died) {
    // Shares ghostBoxes_ with ghost, so a ghost followed by a ghostEnd takes indices 0 and 1.
    steps_.push_back({Kind::ghostEnd, 0, ghostBoxes_.size(), died ? 1u : 0u});
    ghostBoxes_.push_back(box);
    ForwardingScene::ghostEnd(box, died);
}

void FrameCapture::raceText(const char* text, RaceTextPlace place) {
    steps_.push_back({Kind::raceText, 0, raceTexts_.size(), std::size_t(place)});
    // Copies the characters, as the caller's buffer may be rewritten before the frame is drawn
    // again; Race reuses its own. `text` must not be null.
    raceTexts_.emplace_back(text);
    ForwardingScene::raceText(text, place);
}
