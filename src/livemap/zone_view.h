// The zone view's plan picture and markers, and the embedded map that the
// play screen's side column and side panel show with a zone view of its own.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "livemap/live_map.h"
#include "livemap/world_map.h"

namespace y3d {

// The map the play screen embeds, width × height UI units: the player's
// zone, followed, with its own zoom, offset, selection and press; the fetch
// status in place of the map while no zone is known.
void draw_embedded_live_map(float width, float height);
// The embedded map's zone view and press, kept apart from the window's.
ZONE_VIEW& embedded_zone_view();
DRAG_STATE& embedded_zone_drag();

// ---- Markers: floating elements inside the zone view, UI units ----
// Drawn where declared, clipped to the view; while the view's markers are
// declared, their texts come after all of its dots and pictures.
// A disc with a dark rim; a halo of radius + 6 × glow first when glow > 0.
void draw_map_dot(uint32_t rgb, float x, float y, float radius, float glow);
// Text centred on x, its middle near y, with a dark shadow.
void draw_map_text(const char* text, uint32_t rgb, float x, float y, float size);
// The creature or ship picture in a ring of the colour, or a dot without
// one; the label, when not empty, below it.
void draw_map_icon(const std::string& key, uint32_t rgb, const char* label, float x, float y, float size);

// ---- The level grid ----
// 0xRRGGBB of a plan cell.
uint32_t zone_cell_colour(const MAP_ZONE& zone, int32_t code);
// The view's background: the colour of the level's first cell, or of water
// (the dark of a cave or pantheon) when that cell is a space or missing.
uint32_t level_ground_colour(const MAP_ZONE& zone, int32_t level);
// The level's plan as RGBA pixels, one per cell, row 0 first, hill-shaded
// on level 0 of a zone with heights. False, with nothing made, for a grid
// of more cells than a picture may have.
bool level_picture_pixels(MAP_ZONE& zone, int32_t level, std::vector<uint8_t>& out, int32_t& cols, int32_t& rows);

// Creatures are drawn and clicked only in a cave or close in.
bool creatures_shown(const MAP_ZONE& zone, float zoom);
// A world point of the zone in the view's UI units.
float view_x(const ZONE_VIEW& view, const MAP_ZONE& zone, float x);
float view_y(const ZONE_VIEW& view, const MAP_ZONE& zone, float y);

}  // namespace y3d
