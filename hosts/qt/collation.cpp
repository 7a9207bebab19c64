#include "hosts/qt/collation.h"

#include <algorithm>

#include "platform/runtime.h"

namespace qthost {

namespace {

// Letters, digits, space, '-' and '.' come in this order in the common
// collation too, so a case-blind byte comparison agrees with it. '_' and
// most other marks do not: the collator puts them before the digits.
bool Plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == ' ' || c == '-' || c == '.';
    });
}

// Languages whose alphabet keeps the plain Latin letters in ASCII order with
// no letter pairs of their own (as Czech "ch" or Danish "aa" are).
bool KeepsAsciiLetterOrder(QLocale::Language language) {
    switch (language) {
        case QLocale::English:
        case QLocale::German:
        case QLocale::French:
        case QLocale::Italian:
        case QLocale::Portuguese:
        case QLocale::Dutch:
            return true;
        default:
            return false;
    }
}

}  // namespace

NoCaseCollation::NoCaseCollation(const QLocale& locale)
    : locale_(locale.language() == QLocale::C
                  // The C locale would compare code points, putting "Éveil" after "zen".
                  ? QLocale(QLocale::English, QLocale::UnitedStates)
                  : locale),
      asciiOrderHolds_(KeepsAsciiLetterOrder(locale_.language())) {}

int NoCaseCollation::Compare(std::string_view a, std::string_view b) {
    if (asciiOrderHolds_ && Plain(a) && Plain(b)) {
        return platform::CompareNoCase(a, b);
    }
    if (!collator_) {
        collator_.emplace(locale_);
        collator_->setCaseSensitivity(Qt::CaseInsensitive);
    }
    const int order =
        collator_->compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                           QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
    return (order > 0) - (order < 0);
}

}  // namespace qthost
