// The channel chooser of instrument files with several channels: the
// "MultiChannelForm" lists "channel 1" .. "channel n"; the first click on a
// channel closes it with that channel chosen.
#pragma once

class TMultiChannelForm;

// Builds the form's label and radio group on first use and rebuilds the
// items for count channels, none selected.
void PrepareMultiChannelForm(TMultiChannelForm& form, int count);
// Shows the chooser modally: the 0-based channel, or -1 when it was closed
// without a choice.
int ChooseImportChannel(int count);
