// The formatter shared by XStringW and XStringA (internal). It parses the format itself, so
// "%s" means a text of the string's own width in both builds and "%@" takes a pointer to a
// string object of the same kind. Numeric conversions are rendered one at a time with the C
// library's snprintf from a rebuilt, checked conversion, into a scratch buffer that is
// wiped afterwards. Nothing is read beyond the format's terminator.
#pragma once

#include <windows.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "XMemory.h"

namespace xformat {

// Appends a narrow text (code page CP_ACP) to a wide string, or a wide text to a narrow one.
template <class Str>
void AppendOther(Str& out, const char* text);
template <class Str>
void AppendOther(Str& out, const wchar_t* text);

template <class Ch>
inline size_t Length(const Ch* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

template <class Ch, class Str>
inline void AppendAscii(Str& out, const char* text, int count) {
    Ch chunk[64];
    int done = 0;
    while (done < count) {
        int n = count - done < 64 ? count - done : 64;
        for (int i = 0; i < n; ++i)
            chunk[i] = (Ch)(unsigned char)text[done + i];
        out.AppendBytes(n * (int)sizeof(Ch), chunk);
        done += n;
    }
    XSecureZero(chunk, sizeof(chunk));
}

// Renders one numeric conversion; spec is a narrow printf conversion for the value.
template <class Ch, class Str, class T>
inline void Render(Str& out, const char* spec, T value) {
    char scratch[256];
    int n = snprintf(scratch, sizeof(scratch), spec, value);
    if (n < 0)
        return;
    if (n < (int)sizeof(scratch)) {
        AppendAscii<Ch>(out, scratch, n);
    } else {
        char* big = static_cast<char*>(XAllocZeroed((size_t)n + 1));
        if (big) {
            snprintf(big, (size_t)n + 1, spec, value);
            AppendAscii<Ch>(out, big, n);
            XWipeFree(big, (size_t)n + 1);
        }
    }
    XSecureZero(scratch, sizeof(scratch));
}

enum LengthKind { LEN_INT, LEN_SHORT, LEN_CHAR, LEN_LONG, LEN_64, LEN_PTR, LEN_LONGDOUBLE };

template <class Ch, class Str>
void FormatV(Str& out, const Ch* f, va_list args) {
    if (!f)
        return;
    const bool wide = sizeof(Ch) == sizeof(wchar_t);
    size_t i = 0;
    while (f[i]) {
        if (f[i] != '%') {
            size_t start = i;
            while (f[i] && f[i] != '%')
                ++i;
            out.AppendBytes((int)((i - start) * sizeof(Ch)), f + start);
            continue;
        }
        size_t open = i++;
        char flags[8];
        int nflags = 0;
        while (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0') {
            if (nflags < 7 && !memchr(flags, (char)f[i], (size_t)nflags))
                flags[nflags++] = (char)f[i];
            ++i;
        }
        int width = -1;
        if (f[i] == '*') {
            width = va_arg(args, int);
            if (width < 0) {
                if (nflags < 7 && !memchr(flags, '-', (size_t)nflags))
                    flags[nflags++] = '-';
                width = width == INT_MIN ? INT_MAX : -width;
            }
            ++i;
        } else {
            while (f[i] >= '0' && f[i] <= '9') {
                if (width < 0)
                    width = 0;
                if (width <= 100000)
                    width = width * 10 + (int)(f[i] - '0');
                ++i;
            }
        }
        int precision = -1;
        if (f[i] == '.') {
            ++i;
            precision = 0;
            if (f[i] == '*') {
                precision = va_arg(args, int);
                ++i;
            } else {
                while (f[i] >= '0' && f[i] <= '9') {
                    if (precision <= 100000)
                        precision = precision * 10 + (int)(f[i] - '0');
                    ++i;
                }
            }
        }
        LengthKind len = LEN_INT;
        bool narrowText = false, wideText = false;
        for (;;) {
            Ch c = f[i];
            if (c == 'h') {
                len = len == LEN_SHORT ? LEN_CHAR : LEN_SHORT;
                narrowText = true;
                ++i;
            } else if (c == 'l') {
                len = len == LEN_LONG ? LEN_64 : LEN_LONG;
                wideText = true;
                ++i;
            } else if (c == 'w') {
                wideText = true;
                ++i;
            } else if (c == 'L') {
                len = LEN_LONGDOUBLE;
                ++i;
            } else if (c == 'q' || c == 'j') {
                len = LEN_64;
                ++i;
            } else if (c == 'z' || c == 't') {
                len = LEN_PTR;
                ++i;
            } else if (c == 'I') {
                if (f[i + 1] == '6' && f[i + 2] == '4') {
                    len = LEN_64;
                    i += 3;
                } else if (f[i + 1] == '3' && f[i + 2] == '2') {
                    len = LEN_INT;
                    i += 3;
                } else {
                    len = LEN_PTR;
                    ++i;
                }
            } else {
                break;
            }
        }
        if (len == LEN_PTR)
            len = sizeof(void*) == 8 ? LEN_64 : LEN_INT;
        if (len == LEN_LONG)
            len = LEN_INT;  // long is 32 bits on Windows

        Ch conv = f[i];
        if (conv)
            ++i;

        // Narrow conversion text for snprintf: flags, width, precision, then the letter.
        char spec[48];
        int sp = 0;
        spec[sp++] = '%';
        for (int k = 0; k < nflags; ++k)
            spec[sp++] = flags[k];
        if (width >= 0)
            sp += snprintf(spec + sp, sizeof(spec) - (size_t)sp, "%d", width);
        if (precision >= 0)
            sp += snprintf(spec + sp, sizeof(spec) - (size_t)sp, ".%d", precision);

        switch (conv) {
        case '@': {
            const Str* s = va_arg(args, const Str*);
            if (s && s->GetBuffer()) {
                const Ch* t = s->GetBuffer();
                out.AppendBytes((int)(Length(t) * sizeof(Ch)), t);
            }
            break;
        }
        case 'c':
        case 'C': {
            unsigned int v = (unsigned int)va_arg(args, int);
            Ch ch = wide ? (Ch)(v & 0xFFFF) : (Ch)(v & 0xFF);
            out.AppendBytes((int)sizeof(Ch), &ch);
            break;
        }
        case 's':
        case 'S': {
            bool other = wide ? (narrowText && !wideText) : (wideText && !narrowText);
            if (other) {
                if (wide) {
                    const char* t = va_arg(args, const char*);
                    if (t)
                        AppendOther(out, t);
                } else {
                    const wchar_t* t = va_arg(args, const wchar_t*);
                    if (t)
                        AppendOther(out, t);
                }
            } else {
                const Ch* t = va_arg(args, const Ch*);
                if (t)
                    out.AppendBytes((int)(Length(t) * sizeof(Ch)), t);
            }
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            bool isSigned = conv == 'd' || conv == 'i';
            long long sv = 0;
            unsigned long long uv = 0;
            if (len == LEN_64) {
                uv = va_arg(args, unsigned long long);
                sv = (long long)uv;
            } else {
                unsigned int raw = va_arg(args, unsigned int);
                if (len == LEN_SHORT)
                    raw = isSigned ? (unsigned int)(int)(short)raw : (unsigned short)raw;
                if (len == LEN_CHAR)
                    raw = isSigned ? (unsigned int)(int)(signed char)raw : (unsigned char)raw;
                sv = (long long)(int)raw;
                uv = raw;
            }
            spec[sp++] = 'l';
            spec[sp++] = 'l';
            spec[sp++] = (char)conv;
            spec[sp] = 0;
            if (isSigned)
                Render<Ch>(out, spec, sv);
            else
                Render<Ch>(out, spec, uv);
            break;
        }
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E':
        case 'a':
        case 'A': {
            double v =
                len == LEN_LONGDOUBLE ? (double)va_arg(args, long double) : va_arg(args, double);
            spec[sp++] = (char)conv;
            spec[sp] = 0;
            Render<Ch>(out, spec, v);
            break;
        }
        case 'p': {
            void* p = va_arg(args, void*);
            snprintf(spec, sizeof(spec), "%%0%dllX", (int)(sizeof(void*) * 2));
            Render<Ch>(out, spec, (unsigned long long)(ULONG_PTR)p);
            break;
        }
        case 'n':
            (void)va_arg(args, void*);  // never written to
            break;
        case '%': {
            Ch pct = (Ch)'%';
            out.AppendBytes((int)sizeof(Ch), &pct);
            break;
        }
        default:
            // Not a conversion: the conversion text stands as it was written.
            out.AppendBytes((int)((i - open) * sizeof(Ch)), f + open);
            break;
        }
        XSecureZero(spec, sizeof(spec));
    }
}

}  // namespace xformat
