#pragma once

// kwplay answers the world's platform questions from the real keyboard and
// counter (recording, as the game does) or from the script it plays.
extern bool answersFromScript;
