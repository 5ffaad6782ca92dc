// builtin.h: the one way to write a built-in function. A routine is written as
// `void fn_name(Call &c)`: it reads its arguments through c, writes its result
// through c and reports game-code errors through c. The family's table names it
// as `{"name", builtin<fn_name>, argc}`; see docs/builtins.md.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "code/errors.h"
#include "code/function_table.h"
#include "code/value.h"

// A real used as an integer (an index, a count, an id): nearest, ties to even,
// held within the 32-bit range; NaN gives the lowest integer, which names
// nothing. The rounding comes from the default rounding mode of an addition:
// exact below 2^52, and far cheaper than nearbyint, which saves and restores the
// floating-point environment on every call.
inline int32_t real_to_index(double x)
{
	const double two52 = 4503599627370496.0;
	if (std::fabs(x) < two52) {
		double big = std::copysign(two52, x);
		x = (x + big) - big;
	}
	if (!(x >= -2147483648.0))
		return INT32_MIN;
	if (x > 2147483647.0)
		return INT32_MAX;
	return (int32_t)x;
}

// A real used as a colour: the index's low 24 bits, 0xBBGGRR.
inline uint32_t real_to_colour(double x) { return (uint32_t)real_to_index(x) & 0xFFFFFFu; }

// One call of a built-in routine: its result, self and other (either may be
// null), and its arguments. A missing argument (at or past argc) reads as the
// real 0; a real read as a text is the empty text and a string read as a real
// is 0, since a routine reads the field it expects.
struct Call
{
	Value &result;
	CInstance *self;
	CInstance *other;
	int argc;
	const Value *args;

	// ---- Arguments ----
	double real(int i) const { return i < argc ? args[i].real() : 0.0; }
	// The real narrowed to a 32-bit float, as instance geometry is held.
	float real32(int i) const { return (float)real(i); }
	// An index, count or id (real_to_index).
	int32_t index(int i) const { return real_to_index(real(i)); }
	// An integer of the drawing functions: the argument narrowed to a 32-bit
	// float, then rounded as an index.
	int32_t float_index(int i) const { return real_to_index((float)real(i)); }
	// A flag: true at 0.5 and above.
	bool flag(int i) const { return real(i) >= 0.5; }
	uint32_t colour(int i) const { return real_to_colour(real(i)); }
	// The text of a string argument; a real has none and reads as "".
	std::string_view text(int i) const { return i < argc ? args[i].text() : std::string_view(); }
	// The argument as `string()` shows it: a string's text, a real formatted.
	std::string text_of(int i) const { return value_to_text(value(i)); }
	bool is_string(int i) const { return i < argc && args[i].is_string(); }
	// The argument itself, for routines that keep or compare whole values; a
	// missing one is the real 0.
	const Value &value(int i) const { return i < argc ? args[i] : no_argument; }
	static const Value no_argument;

	// ---- Result ----
	void ret(double x) { result.set_real(x); }
	void ret(std::string_view text) { result.set_string(text); }
	void ret(const Value &v) { result = v; }

	// ---- Errors: the game-code error report, which lets the game go on ----
	void error(std::string_view message) const { report_error(message, false); }
	void fatal(std::string_view message) const { report_error(message, true); }
};

inline const Value Call::no_argument;

// The routine that the function table calls for `void F(Call &)`; F is
// inlined into it, so the call costs what a hand-written routine does.
template <void (*F)(Call &)>
void builtin(Value &result, CInstance *self, CInstance *other, int argc, const Value *args)
{
	Call c{result, self, other, argc, args};
	F(c);
}
