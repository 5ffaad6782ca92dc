// fn_draw.cpp: the built-ins of the draw colour and alpha, clearing, blend
// modes, texture settings and handles, and saving the screen.
#include <cmath>
#include <string>

#include "code/builtin.h"
#include "code/families.h"
#include "code/function_table.h"
#include "code/value.h"
#include "graphics/bitmap.h"
#include "graphics/draw_state.h"
#include "graphics/graphics.h"
#include "graphics/images.h"
#include "graphics/texture_table.h"
#include "platform/window.h"

namespace {

// A colour of the drawing layer (0xAARRGGBB) as game code writes colours
// (0xBBGGRR).
double game_colour(uint32_t k) { return (double)(((k >> 16) & 0xFF) | ((k & 0xFF) << 16) | (k & 0xFF00)); }

// The game colour goes through GR_Colour and the current alpha byte is put in bits 24 to 31, so
// setting the colour keeps the alpha that draw_set_alpha chose.
void fn_draw_set_color(Call &c)
{
	DrawState &d = draw_state();
	d.colour = GR_Colour(c.colour(0), 0) | ((uint32_t)d.alpha << 24);
}

void fn_draw_get_color(Call &c)
{
	// The stored 0xAARRGGBB colour is turned back into 0xBBGGRR and its alpha is dropped; for
	// example 0xFF112233 gives 0x332211.
	c.ret(game_colour(draw_state().colour));
}

void fn_draw_set_alpha(Call &c)
{
	DrawState &d = draw_state();
	double a = c.real(0);
	// NaN reads as 0 and anything else is clamped to the range 0 to 1, so 1.7 gives 1 and -0.2
	// gives 0.
	a = std::isnan(a) ? 0 : std::fmin(std::fmax(a, 0.0), 1.0);
	// The clamped real is kept beside the byte so draw_get_alpha returns it as it was set, not as
	// the byte rounds it.
	d.alpha_real = a;
	d.alpha = GR_AlphaByte(a);
	// Only the top byte of the colour changes; the low 24 colour bits stay as draw_set_color left
	// them.
	d.colour = (d.colour & 0xFFFFFF) | ((uint32_t)d.alpha << 24);
}

void fn_draw_get_alpha(Call &c)
{
	c.ret(draw_state().alpha_real);
}

void fn_draw_clear(Call &c)
{
	// The screen is cleared fully opaque, whatever the draw alpha is.
	GR_Clear(c.colour(0) | 0xFF000000u, 1);
}

void fn_draw_clear_alpha(Call &c)
{
	// The second argument goes straight to GR_AlphaByte, without the NaN and range handling that
	// draw_set_alpha does first.
	GR_Clear(c.colour(0) | ((uint32_t)GR_AlphaByte(c.real(1)) << 24), 1);
}

void fn_draw_set_blend_mode(Call &c)
{
	// The mode is narrowed to a 32-bit float, then rounded to the nearest integer with ties to
	// even.
	GR_SetBlendMode(c.float_index(0));
}

void fn_draw_set_blend_mode_ext(Call &c)
{
	GR_SetBlendModeExt(c.float_index(0), c.float_index(1));
}

void fn_draw_enable_alphablend(Call &c)
{
	// The table gives this routine -1 as its count, so it checks for exactly one argument itself.
	if (c.argc != 1) {
		c.error("Illegal argument count");
		return;
	}
	if (c.is_string(0)) {
		c.error("Illegal argument type: true/false expected");
		return;
	}
	// The real is truncated toward zero, so 0.7 turns blending off, where flag() would read 0.7 as
	// true.
	GR_SetAlphaBlend((int)std::trunc(c.real(0)) != 0);
}

void fn_draw_texture_flush(Call &)
{
	GR_Batch_Flush();
}

// Each of these three setters is on at 0.5 and above.
void fn_texture_set_interpolation(Call &c) { GR_SetInterpolation(c.flag(0)); }
void fn_texture_set_blending(Call &c) { GR_SetTextureBlending(c.flag(0)); }
void fn_texture_set_repeat(Call &c) { GR_SetTextureRepeat(c.flag(0)); }
void fn_texture_get_interpolation(Call &c) { c.ret(GR_Settings().interpolate); }
void fn_texture_get_blending(Call &c) { c.ret(GR_Settings().texture_blending); }
void fn_texture_get_repeat(Call &c) { c.ret(GR_Settings().texture_repeat); }
void fn_texture_exists(Call &c) { c.ret(texture_exists(c.float_index(0))); }
void fn_texture_get_width(Call &c) { c.ret(texture_extent_width(c.float_index(0))); }
void fn_texture_get_height(Call &c) { c.ret(texture_extent_height(c.float_index(0))); }

// Saves a rectangle of the screen as PNG; nothing is written when it lies
// wholly outside the screen.
void save_screen(const std::string &file, int x, int y, int w, int h)
{
	std::vector<uint32_t> pixels;
	int rw = 0, rh = 0;
	// When the read fails, nothing is written. Otherwise rw and rh hold the size of the pixels
	// that were read.
	if (!GR_ReadScreen(x, y, w, h, pixels, rw, rh))
		return;
	std::string error;
	// A failed write is reported as an error, with the message that write_png_file filled in.
	if (!write_png_file(file, pixels.data(), rw, rh, error))
		report_error(error);
}

void fn_screen_save(Call &c)
{
	save_screen(std::string(c.text(0)), 0, 0, GR_ScreenWidth(), GR_ScreenHeight());
}

void fn_screen_save_part(Call &c)
{
	// The arguments are the file, then x, y, width and height.
	save_screen(std::string(c.text(0)), c.float_index(1), c.float_index(2), c.float_index(3), c.float_index(4));
}

void fn_draw_getpixel(Call &c)
{
	std::vector<uint32_t> pixels;
	int w = 0, h = 0;
	// One pixel is read at x, y. When the read fails, the result is left as the caller set it.
	if (!GR_ReadScreen(c.float_index(0), c.float_index(1), 1, 1, pixels, w, h))
		return;
	// The pixel comes back in the game's 0xBBGGRR form, without its alpha.
	c.ret(game_colour(pixels[0]));
}

void fn_display_get_width(Call &c)
{
	int w = 0, h = 0;
	platform::screen_size(w, h);
	c.ret(w);
}

void fn_display_get_height(Call &c)
{
	int w = 0, h = 0;
	platform::screen_size(w, h);
	c.ret(h);
}

void fn_display_reset(Call &c)
{
	// Only the second argument is read. Vsync is on at 1 or above, so 0.5 leaves it off.
	GR_SetVsync(c.real(1) >= 1);
	GR_RequestReset();
}

// Each entry holds a name, its routine and its argument count. Both spellings of colour share one
// routine.
const BuiltinEntry draw_functions[] = {
	{"draw_set_color", builtin<fn_draw_set_color>, 1},
	{"draw_set_colour", builtin<fn_draw_set_color>, 1},
	{"draw_get_color", builtin<fn_draw_get_color>, 0},
	{"draw_get_colour", builtin<fn_draw_get_color>, 0},
	{"draw_set_alpha", builtin<fn_draw_set_alpha>, 1},
	{"draw_get_alpha", builtin<fn_draw_get_alpha>, 0},
	{"draw_clear", builtin<fn_draw_clear>, 1},
	{"draw_clear_alpha", builtin<fn_draw_clear_alpha>, 2},
	{"draw_set_blend_mode", builtin<fn_draw_set_blend_mode>, 1},
	{"draw_set_blend_mode_ext", builtin<fn_draw_set_blend_mode_ext>, 2},
	{"draw_enable_alphablend", builtin<fn_draw_enable_alphablend>, -1},
	{"draw_texture_flush", builtin<fn_draw_texture_flush>, 0},
	{"draw_getpixel", builtin<fn_draw_getpixel>, 2},
	{"texture_set_interpolation", builtin<fn_texture_set_interpolation>, 1},
	{"texture_set_blending", builtin<fn_texture_set_blending>, 1},
	{"texture_set_repeat", builtin<fn_texture_set_repeat>, 1},
	{"texture_get_interpolation", builtin<fn_texture_get_interpolation>, 0},
	{"texture_get_blending", builtin<fn_texture_get_blending>, 0},
	{"texture_get_repeat", builtin<fn_texture_get_repeat>, 0},
	{"texture_exists", builtin<fn_texture_exists>, 1},
	{"texture_get_width", builtin<fn_texture_get_width>, 1},
	{"texture_get_height", builtin<fn_texture_get_height>, 1},
	{"screen_save", builtin<fn_screen_save>, 1},
	{"screen_save_part", builtin<fn_screen_save_part>, 5},
	{"display_get_width", builtin<fn_display_get_width>, 0},
	{"display_get_height", builtin<fn_display_get_height>, 0},
	{"display_reset", builtin<fn_display_reset>, 2},
};

} // namespace

void register_draw_functions()
{
	register_functions(draw_functions);
}
