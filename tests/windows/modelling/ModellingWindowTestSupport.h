// Steps the modelling window's tests take through the real widgets: a model
// file opened with "load" (its dialog answered), text typed into an edit, a
// check box ticked, a combo box chosen as a user does.
#pragma once
#include "modelling/ModelFiles.h"
#include "platform/Dialogs.h"
#include "windows/modelling/ModellingForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <string>

namespace modellingtest {

inline void Type(QLineEdit* e, const QString& text) {
  e->clear();
  QTest::keyClicks(e, text);
}

inline void Tick(QCheckBox* b, bool on) {
  if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  ASSERT_EQ(b->isChecked(), on);
}

inline void Choose(QComboBox* c, int index) {
  c->setCurrentIndex(index);
  emit c->activated(index);
}

// Opens file through "load" and names the model name (the file name edit).
inline void LoadModelFile(TModellingForm* form, const std::string& file, const QString& name) {
  platform::Dialogs::QueueModal("ModelOpenDialog", [form, file] {
    form->DialogFile = file;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  Type(form->FileNameEdit, name);
}

} // namespace modellingtest
