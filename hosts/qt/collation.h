// Case-blind alphabetical order for a locale, as the desktop's file manager
// sorts. Most names are plain letters and digits, which sort by their ASCII
// letters in many languages; those are compared directly, and the locale's
// collator (a few megabytes of tables) is loaded only for the rest.
#pragma once

#include <QCollator>
#include <QLocale>
#include <optional>
#include <string_view>

namespace qthost {

class NoCaseCollation {
  public:
    explicit NoCaseCollation(const QLocale& locale);

    int Compare(std::string_view a, std::string_view b);

    // Whether the locale's collator has been needed yet.
    bool CollatorLoaded() const { return collator_.has_value(); }

  private:
    QLocale locale_;
    bool asciiOrderHolds_;
    std::optional<QCollator> collator_;
};

}  // namespace qthost
