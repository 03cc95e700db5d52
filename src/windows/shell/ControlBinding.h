// The mirror between a dialog's widgets and its plain-C++ control states
// (`TImportControl`, exchange/ImportOptions.h), for the dialogs whose state
// lives in such records (the import dialog, the compact panel). The dialog
// binds each widget to its control once; `Sync` shows the controls in the
// widgets, and after `ConnectInput` the user's input goes back to the
// controls, each action followed by `Sync`. What a dialog does beyond the
// plain mirroring it names per control (`OnText`, `AfterClick`, `OnClick`).
#pragma once
#include <QGroupBox>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QLabel;
struct TImportControl;

// A radio group: a titled box of exclusive buttons with an item index.
class TImportRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  explicit TImportRadioGroup(QWidget* parent = nullptr);
  void SetItems(const std::vector<std::string>& items);
  int ItemIndex() const;
  void SetItemIndex(int index);
  std::function<void(int index)> OnClick;

private:
  QButtonGroup* group_ = nullptr;
  std::vector<std::string> items_;
};

// A new widget with its object name, by which the tests find it.
template <typename T> T* MakeNamed(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

// A named group box laid out as a grid, with the next free row.
struct TGroupGrid {
  QGroupBox* Group;
  QGridLayout* Layout;
  int Row = 0;
};

class TControlBinding {
public:
  // context: the dialog, which owns the connections. afterSync: the dialog's
  // own part of showing its state, run after the bound widgets while their
  // signals still count as coming from the sync.
  explicit TControlBinding(QObject* context, std::function<void()> afterSync = {});

  // label: a separate label that shows the control's caption (an edit's).
  void Bind(TImportControl& model, QWidget* widget, QLabel* label = nullptr);
  // A new group box named name, laid out as a grid and bound to model; group
  // is set to it.
  TGroupGrid BindGroup(QGroupBox*& group, QWidget* parent, const char* name, TImportControl& model);
  // The widget's checked state is left to the dialog (a button that stays
  // down while its action runs).
  void KeepChecked(QWidget* widget);

  // Model -> widgets, with the widgets' signals blocked.
  void Sync();
  // Runs a user action, shows a conversion error of a number with the error
  // box (the dialog stays, as after any error in a handler), and shows the
  // state again; false when ignored during a sync or ended by the error.
  bool Act(const std::function<void()>& action);

  // Widgets -> model for every bound check box, radio group, edit, combo box,
  // spin box and memo; buttons are the dialog's to connect.
  void ConnectInput();
  // Takes a text typed into the control's edit or chosen in its combo box,
  // inside the action, in place of setting the control's Text.
  void OnText(const TImportControl& model, std::function<void(const std::string& text)> handler);
  // Runs inside the action of a click on the control's check box or radio
  // group, after the control has followed it.
  void AfterClick(const TImportControl& model, std::function<void()> handler);
  // Takes the clicks on the control's check box (value 0 or 1) or radio group
  // (the item) in place of the mirroring; the handler runs its own actions.
  void OnClick(const TImportControl& model, std::function<void(int value)> handler);
  // The control's text names a file (a typed output name): it passes between
  // control and widget in the file system's encoding (UTF-8), not as the
  // system's Windows-1252 text, so that the file gets the name as typed.
  void HoldsFileName(const TImportControl& model);

private:
  struct TBinding {
    TImportControl* Model;
    QWidget* Widget;
    QLabel* Label;
    bool SyncChecked;
  };

  void SyncControl(const TBinding& b) const;
  void Checked(TImportControl* m, int value);
  void ItemClicked(TImportControl* m, int index);
  void TextChanged(TImportControl* m, const std::string& text);
  QString Shown(const TImportControl& m, const std::string& text) const;
  std::string Taken(const TImportControl* m, const QString& text) const;

  QObject* context_;
  std::function<void()> afterSync_;
  std::vector<TBinding> bindings_;
  std::map<const TImportControl*, std::function<void(const std::string&)>> textHandlers_;
  std::map<const TImportControl*, std::function<void()>> afterClick_;
  std::map<const TImportControl*, std::function<void(int)>> clickHandlers_;
  std::set<const TImportControl*> fileNames_;
  bool syncing_ = false;
};
