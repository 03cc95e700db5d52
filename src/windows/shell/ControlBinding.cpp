/*
 * Carries state between control records and Qt widgets in both directions. Sync walks the bound
 * pairs and writes each record into its widget; the connections made by ConnectInput lead user
 * input through Checked, ItemClicked or TextChanged into Act, which changes the record and then
 * calls Sync again. The flag syncing_ breaks the circle: while it is set, Act refuses to run.
 * Handlers and the file name marks are kept in maps and a set keyed by the record's address, so
 * records and widgets must stay in place as long as the binding is used. Bind everything before
 * ConnectInput, which sees only the pairs present at that moment.
 */
#include "windows/shell/ControlBinding.h"

#include "base/NumberText.h"
#include "exchange/ImportOptions.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

using platform::AnsiToQString;
using platform::QStringToAnsi;

TImportRadioGroup::TImportRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
  new QVBoxLayout(this);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    if (OnClick) OnClick(id);
  });
}

// Unchanged items return at once, so the buttons and the choice survive repeated syncs. A changed
// list builds new buttons with none checked, which is why SyncControl sets the index afterwards.
void TImportRadioGroup::SetItems(const std::vector<std::string>& items) {
  if (items == items_) return;
  items_ = items;
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(AnsiToQString(items[i]), this);
    // The id is the item's position, which lets ItemIndex and SetItemIndex use button ids as item
    // numbers.
    group_->addButton(button, static_cast<int>(i));
    layout()->addWidget(button);
  }
}

int TImportRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TImportRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* b = group_->button(index)) {
    b->setChecked(true);
    return;
  }
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while the buttons are cleared. This path serves an index without a button, such as -1, and
  // afterwards ItemIndex gives -1.
  group_->setExclusive(false);
  for (QAbstractButton* b : group_->buttons())
    b->setChecked(false);
  group_->setExclusive(true);
}

// ---------------------------------------------------------------------------

TControlBinding::TControlBinding(QObject* context, std::function<void()> afterSync)
    : context_(context), afterSync_(std::move(afterSync)) {}

void TControlBinding::Bind(TImportControl& model, QWidget* widget, QLabel* label) {
  bindings_.push_back({&model, widget, label, true});
}

TGroupGrid TControlBinding::BindGroup(QGroupBox*& group, QWidget* parent, const char* name,
                                      TImportControl& model) {
  group = MakeNamed<QGroupBox>(parent, name);
  Bind(model, group);
  return {group, new QGridLayout(group)};
}

// Looks only at pairs already bound, so it has to be called after Bind for the same widget.
void TControlBinding::KeepChecked(QWidget* widget) {
  for (TBinding& b : bindings_)
    if (b.Widget == widget) b.SyncChecked = false;
}

void TControlBinding::SyncControl(const TBinding& b) const {
  const TImportControl& m = *b.Model;
  QWidget* w = b.Widget;
  w->setVisible(m.Visible);
  w->setEnabled(m.Enabled);
  if (w->toolTip() != AnsiToQString(m.Hint)) w->setToolTip(AnsiToQString(m.Hint));
  if (b.Label) {
    b.Label->setText(AnsiToQString(m.Caption));
    b.Label->setVisible(m.Visible);
  }
  // This test must come before the one for QGroupBox: a TImportRadioGroup is a QGroupBox too and
  // would otherwise get its title but no items.
  if (auto* radioGroup = qobject_cast<TImportRadioGroup*>(w)) {
    radioGroup->setTitle(AnsiToQString(m.Caption));
    radioGroup->SetItems(m.Items);
    radioGroup->SetItemIndex(m.ItemIndex);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(AnsiToQString(m.Caption));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // A button without a caption of its own keeps the text it was built with.
    if (!m.Caption.empty() || qobject_cast<QCheckBox*>(w)) button->setText(AnsiToQString(m.Caption));
    if (button->isCheckable() && b.SyncChecked) button->setChecked(m.Checked);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(AnsiToQString(m.Caption));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStringList items;
    for (const auto& i : m.Items)
      items << AnsiToQString(i);
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
      current << combo->itemText(i);
    // The list is rebuilt only when it differs, since clear() also drops the current item.
    if (current != items) {
      combo->clear();
      combo->addItems(items);
    }
    if (combo->isEditable()) {
      // The list opens on the item shown; a typed name that is no item
      // stays as typed.
      const int item = combo->findText(Shown(m, m.Text));
      if (item >= 0) combo->setCurrentIndex(item);
      combo->setEditText(Shown(m, m.Text));
    } else {
      // A text that is no item makes findText return -1, which leaves the combo box with nothing
      // chosen.
      combo->setCurrentIndex(combo->findText(Shown(m, m.Text)));
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // setText moves the cursor to the end, so rewriting an equal text after each key would disturb
    // typing in the middle of the edit.
    if (edit->text() != Shown(m, m.Text)) edit->setText(Shown(m, m.Text));
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    // A text that is no number leaves the box at its value.
    std::int32_t value = spin->value();
    try {
      TextToInteger(m.Text, value);
    } catch (const EConvertError&) {
    }
    spin->setValue(value);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    QStringList lines;
    for (const auto& l : m.Items)
      lines << AnsiToQString(l);
    if (memo->toPlainText() != lines.join('\n')) memo->setPlainText(lines.join('\n'));
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    if (list->count() != static_cast<int>(m.Items.size())) {
      list->clear();
      for (const auto& l : m.Items)
        list->addItem(AnsiToQString(l));
    }
  }
}

// Blocking silences the bound widget itself; the flag also covers signals from widgets that
// afterSync_ changes, whose actions Act then ignores.
void TControlBinding::Sync() {
  syncing_ = true;
  for (const TBinding& b : bindings_) {
    const QSignalBlocker block(b.Widget);
    SyncControl(b);
  }
  if (afterSync_) afterSync_();
  syncing_ = false;
}

bool TControlBinding::Act(const std::function<void()>& action) {
  if (syncing_) return false;
  bool done = true;
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    done = false;
  }
  // Also runs after a conversion error, so the widgets return to what the controls hold.
  // Exceptions of other types leave Act before this step.
  Sync();
  return done;
}

// ---------------------------------------------------------------------------

void TControlBinding::OnText(const TImportControl& model, std::function<void(const std::string&)> handler) {
  // Handlers are looked up when the input arrives, so they may be registered after ConnectInput; a
  // second one for the same control replaces the first.
  textHandlers_[&model] = std::move(handler);
}

void TControlBinding::AfterClick(const TImportControl& model, std::function<void()> handler) {
  afterClick_[&model] = std::move(handler);
}

void TControlBinding::OnClick(const TImportControl& model, std::function<void(int)> handler) {
  clickHandlers_[&model] = std::move(handler);
}

void TControlBinding::HoldsFileName(const TImportControl& model) { fileNames_.insert(&model); }

QString TControlBinding::Shown(const TImportControl& m, const std::string& text) const {
  return fileNames_.count(&m) ? platform::PathToQString(text) : AnsiToQString(text);
}

std::string TControlBinding::Taken(const TImportControl* m, const QString& text) const {
  return fileNames_.count(m) ? platform::QStringToPath(text) : QStringToAnsi(text);
}

void TControlBinding::Checked(TImportControl* m, int value) {
  if (auto taken = clickHandlers_.find(m); taken != clickHandlers_.end()) return taken->second(value);
  Act([this, m, value] {
    m->Checked = value != 0;
    if (auto after = afterClick_.find(m); after != afterClick_.end()) after->second();
  });
}

void TControlBinding::ItemClicked(TImportControl* m, int index) {
  if (auto taken = clickHandlers_.find(m); taken != clickHandlers_.end()) return taken->second(index);
  Act([this, m, index] {
    m->ItemIndex = index;
    // The text follows the item only for an index inside the list; otherwise the old text stays.
    if (index >= 0 && index < static_cast<int>(m->Items.size())) m->Text = m->Items[std::size_t(index)];
    if (auto after = afterClick_.find(m); after != afterClick_.end()) after->second();
  });
}

void TControlBinding::TextChanged(TImportControl* m, const std::string& text) {
  Act([this, m, text] {
    const auto handler = textHandlers_.find(m);
    if (handler == textHandlers_.end()) {
      m->Text = text;
      return;
    }
    try {
      handler->second(text);
    } catch (const EConvertError&) {
      // A number still being typed ("1e", "-.") is passed over: the edit
      // keeps the text as typed and the value stays until it is whole.
      if (!platform::IsUnfinishedFloat(text)) throw;
      // Act syncs right after this, and the edit would be overwritten with the old text if the
      // control did not hold the typed one.
      m->Text = text;
    }
  });
}

// To be called once, because a second call would connect the same widgets again and run each Qt
// handler twice.
void TControlBinding::ConnectInput() {
  for (const TBinding& b : bindings_) {
    TImportControl* m = b.Model;
    if (auto* box = qobject_cast<QCheckBox*>(b.Widget)) {
      QObject::connect(box, &QCheckBox::clicked, context_, [this, m](bool on) { Checked(m, on ? 1 : 0); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(b.Widget)) {
      QObject::connect(edit, &QLineEdit::textEdited, context_,
                       [this, m](const QString& text) { TextChanged(m, Taken(m, text)); });
    } else if (auto* combo = qobject_cast<QComboBox*>(b.Widget)) {
      // Unlike textEdited of a line edit, this signal also follows changes made by the program, so
      // it depends on the blocking in Sync.
      QObject::connect(combo, &QComboBox::currentTextChanged, context_,
                       [this, m](const QString& text) { TextChanged(m, Taken(m, text)); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(b.Widget)) {
      // A step of a spin box only sets the control; it shows nothing else.
      QObject::connect(spin, &QSpinBox::valueChanged, context_, [this, m](int value) {
        if (!syncing_) m->Text = std::to_string(value);
      });
    } else if (auto* radio = qobject_cast<TImportRadioGroup*>(b.Widget)) {
      radio->OnClick = [this, m](int index) { ItemClicked(m, index); };
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(b.Widget)) {
      QObject::connect(memo, &QPlainTextEdit::textChanged, context_, [this, m, memo] {
        if (syncing_) return;
        // The items are rebuilt from the whole text. An emptied memo leaves one empty item, since
        // splitting an empty string gives one part.
        m->Items.clear();
        for (const QString& line : memo->toPlainText().split('\n'))
          m->Items.push_back(QStringToAnsi(line));
      });
    }
  }
}
