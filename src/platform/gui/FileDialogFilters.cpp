/*
 * Turns caption and pattern pairs separated by "|" into Qt name filters, and prepares an open
 * dialog with them.
 */
#include "FileDialogFilters.h"

#include <QFileDialog>
#include <QRegularExpression>

QStringList QtNameFilters(const std::string& Filter) {
  const QStringList parts = QString::fromUtf8(Filter.data(), qsizetype(Filter.size())).split('|');
  QStringList out;
  // Steps by pairs: a last caption without patterns is dropped, so an empty filter gives an empty
  // list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString p : parts[i + 1].split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts)) {
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
      if (!patterns.contains(p)) patterns << p;
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // "Text file (*.txt)": the caption without the patterns it shows in brackets.
    QString caption = parts[i].trimmed();
    // Only a closing bracket pair that holds an asterisk is cut: "Image (raw)" keeps its brackets.
    static const QRegularExpression shown(QStringLiteral("\\s*\\([^()]*\\*[^()]*\\)$"));
    caption.remove(shown);
    out << caption + QStringLiteral(" (") + patterns.join(' ') + QLatin1Char(')');
  }
  return out;
}

void SetUpOpenDialog(QFileDialog& Dialog, const std::string& Filter, bool Multiple) {
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  Dialog.setDefaultSuffix(QString());
  Dialog.setNameFilters(QtNameFilters(Filter));
}
