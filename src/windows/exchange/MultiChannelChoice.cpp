/*
 * Builds and runs the modal list in which one channel of a file is picked. ChooseImportChannel
 * makes the form once, has PrepareMultiChannelForm refill it on each call, and reads the answer
 * back from the button group, whose ids are the 0-based channel numbers.
 */
#include "windows/exchange/MultiChannelChoice.h"

#include "platform/Dialogs.h"
#include "windows/shell/WindowRegistry.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kItemHeight = 20;

QGroupBox* SelectChannelOf(TMultiChannelForm& form) { return form.findChild<QGroupBox*>("SelectChannel"); }

QButtonGroup* ItemsOf(QGroupBox* group) { return group->findChild<QButtonGroup*>("SelectChannelItems"); }

void BuildForm(TMultiChannelForm& form) {
  auto* label =
      new QLabel("more than 1 channel within original data - please select the wanted channel", &form);
  label->setObjectName("Label1");
  auto* group = new QGroupBox("SelectChannel", &form);
  group->setObjectName("SelectChannel");
  new QVBoxLayout(group);
  auto* items = new QButtonGroup(group);
  items->setObjectName("SelectChannelItems");
  // The first click on a channel ends the choice.
  QObject::connect(items, &QButtonGroup::idClicked, &form, [&form](int) { form.accept(); });
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(label);
  layout->addWidget(group);
}

} // namespace

void PrepareMultiChannelForm(TMultiChannelForm& form, int count) {
  if (!SelectChannelOf(form)) BuildForm(form);
  QGroupBox* group = SelectChannelOf(form);
  QButtonGroup* items = ItemsOf(group);
  // buttons() hands back its own list, so the group may shrink while the loop runs.
  for (QAbstractButton* b : items->buttons()) {
    items->removeButton(b);
    delete b;
  }
  items->setExclusive(false);
  for (int i = 1; i <= count; ++i) {
    auto* item = new QRadioButton("channel " + QString::number(i), group);
    item->setObjectName("SelectChannelItem" + QString::number(i));
    group->layout()->addWidget(item);
    // Captions count from 1 and ids from 0: "channel 3" has id 2.
    items->addButton(item, i - 1);
  }
  items->setExclusive(true);
  // One row per channel and one extra: 3 channels give 3 * 20 + 20 = 80 pixels.
  group->setFixedHeight(count * kItemHeight + kItemHeight);
}

int ChooseImportChannel(int count) {
  if (!Windows.MultiChannelForm) Windows.MultiChannelForm = new TMultiChannelForm();
  TMultiChannelForm& form = *Windows.MultiChannelForm;
  PrepareMultiChannelForm(form, count);
  platform::Dialogs::RunModal("MultiChannelForm", [&form] { return form.exec(); });
  QButtonGroup* items = ItemsOf(SelectChannelOf(form));
  // The modal result is not needed: with no item checked, checkedId() is -1.
  return items->checkedId();
}
