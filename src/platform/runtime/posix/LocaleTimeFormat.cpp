// The long time format of the user's LC_TIME locale, read through glibc.

#include "platform/runtime/LongTimeFormat.h"

#include <langinfo.h>
#include <locale.h>

LongTimeFormat LongTimeFormat::fromLocale()
{
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    // Without even the C locale, the default-constructed format is returned.
    if (loc == static_cast<locale_t>(0))
        return {};
    // The strings belong to loc; fromPattern copies what it keeps, so the locale may be freed only
    // after this call.
    const LongTimeFormat f = fromPattern(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(T_FMT_AMPM, loc),
                                         nl_langinfo_l(AM_STR, loc), nl_langinfo_l(PM_STR, loc));
    freelocale(loc);
    return f;
}
