#pragma once
struct TCompactPanelGlobals {
  bool NewLineLoaded = false;
};
inline TCompactPanelGlobals CompactPanel;
