#pragma once
// The map window's choices that its configuration keeps: which scale button is down and
// which mouse tool is chosen.

namespace maplib {

enum class ScaleButton { Map250K, Map100K, Map24K };
enum class MouseTool { Bomb, Hand, Zoom, Draw };

}  // namespace maplib
