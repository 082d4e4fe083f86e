#pragma once
// Helpers for tests of windows: the language texts their captions read, closing a
// window for good, and reading PDF files the print paths write.
#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "foundation/SharedState.h"
#include "support/TempFolders.h"

// Fills the language table with numbered placeholders and the given texts.
inline void LoadTestLanguage(const std::map<long, std::string>& texts) {
  LanguageText.ReDim(1, 634);
  for (long i = 1; i <= 634; ++i) LanguageText(i) = "text " + std::to_string(i);
  for (const auto& [n, t] : texts) LanguageText(n) = t;
}

// Closes a window that deletes itself on close, and lets the deletion happen.
inline void CloseForGood(QWidget* w) {
  if (w) w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Number of pages of a PDF written by Qt (page objects, not the page tree).
inline int PdfPageCount(const std::filesystem::path& pdf) {
  const std::string bytes = TempFolders::ReadFile(pdf);
  static const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                        std::sregex_iterator()));
}
