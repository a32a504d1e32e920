// The one QApplication that every editor instance in a host process shares:
// the host's own when it has one, else ours, made on the first editor and
// deleted with the last.
//
// Threading. The host's UI thread only, as every LV2 UI call.
#pragma once

namespace tonare_lv2 {

// Makes sure a QApplication exists (ours on the xcb platform when the host has
// none), counting the editor that needs it. False, counting nothing, when the
// host's application is no QApplication, on which no widget can live.
bool AcquireQApplication();
// The editor no longer needs it; ours goes with the last editor.
void ReleaseQApplication();

}  // namespace tonare_lv2
