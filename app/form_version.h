#pragma once
// The version window: the program's title, version and maker.

#include <QDialog>

namespace mra {

class FormVersion final : public QDialog {
  Q_OBJECT

 public:
  explicit FormVersion(QWidget* parent = nullptr);
};

}  // namespace mra
