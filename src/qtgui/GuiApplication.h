#pragma once
// A QGuiApplication for headless drawing: created once when none exists,
// on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
namespace korvelin {

void EnsureGuiApplication();

}  // namespace korvelin
