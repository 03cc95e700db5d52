// The dialog facade's boxes as Qt widgets: message boxes and the one-line
// input dialog. The program installs them at start-up; until then (and in
// the headless tests) the facade gives each box its default answer. With
// them comes the rule that windows shown modeless while a modal window runs
// take input (platform/widgets/ModelessWindows.h).
#pragma once

namespace platform {

void InstallWidgetDialogs();

} // namespace platform
