// Linked into every benchmark program: the areas are wired as the program
// wires them before anything is measured.
#include "frame/hooks.h"

namespace {
[[maybe_unused]] const bool installed = (y3d::install_hooks(), true);
}  // namespace
