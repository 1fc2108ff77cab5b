#pragma once
// "RenderDemo": a drag strip, two cars and a race HUD made of the renderer's shapes,
// for looking at the renderer (and for its screenshot test) without the race itself.
namespace redline {

void RegisterRenderDemo();

}  // namespace redline
