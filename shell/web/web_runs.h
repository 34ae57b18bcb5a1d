#pragma once

// The page's runs (web_runs.cpp), one at a time: a game, recorded in memory as
// kwplay --record records one; or a replay watched at its recorded pace, as
// kwplay plays one. The page starts and ends them through the functions that
// web_runs.cpp exports to it.

// A new game, recorded from its first frame; an earlier run ends first. False
// when its window cannot be opened (the page has been told).
bool startGameRun();
