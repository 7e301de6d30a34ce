// Linked into every test program: the areas are wired as the program wires
// them before any test runs.
#include "frame/hooks.h"

namespace {
[[maybe_unused]] const bool installed = (y3d::install_hooks(), true);
}  // namespace
