#pragma once

#include <clocale>
#include <locale.h>

namespace lorvanta {

// Makes the C locale the current thread's for its lifetime, so that the C
// number routines read and write "." whatever locale the process runs in.
class CNumericScope {
public:
    CNumericScope() : previous_(uselocale(cLocale())) {}
    ~CNumericScope() { uselocale(previous_); }
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t previous_;
};

} // namespace lorvanta
