// Effect sounds the popups and the HUD play, through the single effects player. Each call does
// nothing when there is no player or the clip is missing.
#pragma once

#include <cstddef>

namespace prismdrop {

namespace ui {

void PlayClick();
// One clip of a numbered family: swish[i], star[i], gameOver[i].
void PlaySwish(std::size_t index);
void PlayStar(std::size_t index);
void PlayGameOver(std::size_t index);
void PlayTimeOut();

}  // namespace ui

}  // namespace prismdrop
