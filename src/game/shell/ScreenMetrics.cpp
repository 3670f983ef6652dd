// Screen metrics: the measuring steps of the start-up router and the opening, and their keys.
#include "game/shell/ScreenMetrics.h"

#include "game/shell/SavedValues.h"

namespace game {

ScreenMetrics ScreenMetrics::measure(const platform::ScreenInfo& screen) {
  ScreenMetrics m;
  m.sh = static_cast<int>(screen.visibleHeight);
  m.sw = static_cast<int>(screen.visibleWidth);
  // Each side falls back on its own, after truncation, so a width below one pixel also moves on to
  // the resolution.
  if (m.sw == 0) m.sw = static_cast<int>(screen.resolutionX);
  if (m.sw == 0) m.sw = 640;
  if (m.sh == 0) m.sh = static_cast<int>(screen.resolutionY);
  if (m.sh == 0) m.sh = 960;
  m.ssw = screen.stageWidth;
  m.ssh = screen.stageHeight;
  if (m.ssw == 0) m.ssw = 640;
  if (m.ssh == 0) m.ssh = 960;
  // The divisions by sw need the fallbacks above. A 1280 x 2560 screen over a 640 x 960 stage
  // gives ss 0.5, visibleHeight 1280, marginAbove 160 and bottomEdgeY 1120.
  m.ss = m.ssw / m.sw;
  m.visibleHeight = m.sh * m.ss;
  m.beyondStage = m.visibleHeight - m.ssh;
  m.marginAbove = m.beyondStage / 2;
  m.bottomEdgeY = m.ssh + m.marginAbove;
  // Without the cast, 960 / 640 would give 1, and bottomY would take its squarer-screen branch.
  m.pad = static_cast<double>(m.sh) / m.sw;
  m.ps = (m.sw - m.ssw) / 2;
  return m;
}

// Reading can also write: the checked reader stores and flushes a replacement for each value out
// of range.
ScreenMetrics ScreenMetrics::read(platform::Store& store) {
  ScreenMetrics m;
  m.sh = static_cast<int>(readSavedInt(store, "sh"));
  m.sw = static_cast<int>(readSavedInt(store, "sw"));
  m.ssh = readSavedReal(store, "ssh");
  m.ssw = readSavedReal(store, "ssw");
  m.marginAbove = readSavedReal(store, "hhhh");
  m.bottomEdgeY = readSavedReal(store, "hhhhh");
  m.pad = readSavedReal(store, "pad");
  m.ps = readSavedReal(store, "ps");
  return m;
}

void ScreenMetrics::store(platform::Store& store) const {
  store.setInt("sh", sh);
  store.setInt("sw", sw);
  store.setReal("ssh", ssh);
  store.setReal("ssw", ssw);
  // These two keys differ from their field names and must match those in read.
  store.setReal("hhhh", marginAbove);
  store.setReal("hhhhh", bottomEdgeY);
  store.setReal("pad", pad);
  store.setReal("ps", ps);
}

}  // namespace game
