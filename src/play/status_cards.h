// The HUD's status column (the player's buffs row, unit card and party
// mates) and the compass strip at the top of the picture.
#pragma once
#include <cstdint>
#include <vector>

#include "play/hud_model.h"

namespace y3d {

void draw_status_cards();
// yaw: the view's yaw in radians.
void draw_hud_compass(float yaw);
// The yaw last given to the compass; the next-target order turns from it.
float compass_yaw();

// One buffs row of cards; prefix names its chips. Nothing when empty.
void draw_buffs(const char* prefix, const std::vector<EFFECT_CARD>& cards);
// index: 0 health, 1 mana, 2 stamina; fraction 0..1.
void draw_unit_bar(int index, uint32_t light, uint32_t main, uint32_t dark, float fraction);
void draw_unit_numbers(int index, double value, double maximum);

}  // namespace y3d
