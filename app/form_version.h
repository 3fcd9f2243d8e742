#pragma once
// The version window: the program's title, version and maker.

#include <QDialog>

namespace mra {

class FormVersion final : public QDialog {
  Q_OBJECT

 public:
  explicit FormVersion(QWidget* parent = nullptr);

 protected:
  // Opens where the system places new windows, not centred on the owner.
  void showEvent(QShowEvent* event) override;
};

}  // namespace mra
