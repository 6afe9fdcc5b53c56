/*
 * Shows locale-encoded error text in a modal box.
 */
#include "launcher/qt/ErrorBox.h"

#include <QMessageBox>
#include <QString>

void RunErrorBox(QWidget* owner, const std::string& title, const std::string& text) {
  // FormDestroy runs after the dialog is hidden, so its errors get an ownerless box.
  QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(title), QString::fromLocal8Bit(text),
                  QMessageBox::Ok, owner != nullptr && owner->isVisible() ? owner : nullptr);
  box.exec();
}
