#include "res/art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace res {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::uint32_t Pack(Rgb c, double alpha = 1.0) {
    auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return channel(alpha) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Height of a mountain ridge at x (0..1), as a fraction of the picture.
double Ridge(double x, double base, double scale, double phase) {
    return base - scale * (0.55 * std::sin(x * 5.1 + phase) + 0.3 * std::sin(x * 11.7 + 2 * phase) +
                           0.15 * std::sin(x * 23.3 + 3 * phase));
}

// The icon's shapes, in a unit square centred on 0: RenderIcon fills them
// pixel by pixel and IconSvg writes them as paths.
constexpr double kGroundRadius = 0.48;
constexpr double kBowlTop = 0.02, kBowlRadiusX = 0.34, kBowlRadiusY = 0.26;
constexpr double kRimHalfHeight = 0.035, kRimHalfWidth = 0.36;
constexpr double kArcCentreY = -0.02, kArcHalfWidth = 0.022, kArcBelow = -0.06;
constexpr double kArcRadii[] = {0.16, 0.25};
constexpr double kArcSpread = 0.75;  // an arc spans |u| below this part of its radius
const Rgb kGround{0.11, 0.16, 0.33}, kBowl{0.93, 0.71, 0.30}, kShade{0.62, 0.40, 0.13};
const Rgb kRimLight{1, 0.95, 0.8}, kSound{0.85, 0.9, 1.0};

// std::hypot guards against overflow these small values never reach, at
// several times the cost; the art is drawn at every start.
double Distance(double x, double y) {
    return std::sqrt(x * x + y * y);
}

}  // namespace

Image RenderPicture(int width, int height) {
    return RenderPictureArea(width, height, 0, 0, width, height);
}

Image RenderPictureArea(int width, int height, int left, int top, int columns, int rows) {
    if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0) {
        return {};
    }
    Image image{columns, rows,
                std::vector<std::uint32_t>(static_cast<std::size_t>(columns) * rows)};
    const Rgb zenith{0.10, 0.12, 0.30}, dusk{0.55, 0.36, 0.52}, glow{0.98, 0.74, 0.52};
    const Rgb farHills{0.33, 0.27, 0.45}, nearHills{0.16, 0.14, 0.27}, shore{0.08, 0.08, 0.15};
    const double horizon = 0.62;
    const double sunX = 0.5, sunY = 0.47, sunR = 0.075;

    auto sky = [&](double u, double v) {
        Rgb c =
            v < 0.35 ? Mix(zenith, dusk, v / 0.35) : Mix(dusk, glow, (v - 0.35) / (horizon - 0.35));
        const double aspect = static_cast<double>(width) / height;
        const double d = Distance((u - sunX) * aspect, v - sunY);
        // The halo; where it is far below a step of colour, its exp is spared.
        if (const double fall = d * d / 0.004; fall < 16) {
            c = Mix(c, Rgb{1.0, 0.93, 0.80}, 0.55 * std::exp(-fall));
        }
        if (d < sunR) {
            c = Mix(c, Rgb{1.0, 0.96, 0.88}, Smooth(sunR, sunR - 0.006, d));
        }
        return c;
    };
    // The ridges change only across the picture, so each column's height is
    // worked out once; the rippled lake looks between two columns, and up to
    // half a percent of the width aside: only those columns are needed.
    std::vector<double> farRidge(static_cast<std::size_t>(width) + 2);
    std::vector<double> nearRidge(farRidge.size());
    const int aside = static_cast<int>(std::ceil(0.0053 * width)) + 2;
    const auto first = static_cast<std::size_t>(std::max(0, left - aside));
    const auto last = std::min(farRidge.size(), static_cast<std::size_t>(left + columns + aside));
    for (std::size_t i = first; i < last; ++i) {
        const double u = (static_cast<double>(i) - 0.5) / width;
        farRidge[i] = Ridge(u, 0.58, 0.05, 0.7);
        nearRidge[i] = Ridge(u + 0.3, 0.62, 0.035, 2.1);
    }
    auto ridgeAt = [&](const std::vector<double>& ridge, double u) {
        const double at = std::clamp(u * width + 0.5, 0.0, static_cast<double>(width));
        const auto i = static_cast<std::size_t>(at);
        return ridge[i] + (ridge[i + 1] - ridge[i]) * (at - static_cast<double>(i));
    };
    auto land = [&](double u, double v, Rgb c) {
        if (v > ridgeAt(farRidge, u)) {
            c = Mix(farHills, glow, 0.18 * (1 - (v - 0.5) * 4));
        }
        if (v > ridgeAt(nearRidge, u)) {
            c = nearHills;
        }
        return c;
    };

    for (int y = top; y < top + rows; ++y) {
        const double v = (y + 0.5) / height;
        const double ripple = 0.004 * std::sin(v * 900.0);
        for (int x = left; x < left + columns; ++x) {
            const double u = (x + 0.5) / width;
            Rgb c;
            if (v < horizon) {
                c = land(u, v, sky(u, v));
            } else {
                // The lake mirrors the land and sky, darker and rippled.
                const double depth = (v - horizon) / (1 - horizon);
                const double shift = ripple * (0.3 + depth);
                const double mirrored = horizon - (v - horizon) * 0.9;
                c = Mix(land(u + shift, mirrored, sky(u + shift, mirrored)), shore,
                        0.25 + 0.6 * depth);
            }
            // A soft vignette keeps the eye in the middle.
            const double edge = Distance(u - 0.5, (v - 0.5) * 0.8);
            c = Mix(c, Rgb{0.03, 0.03, 0.08}, Smooth(0.45, 0.75, edge) * 0.6);
            image.argb[static_cast<std::size_t>(y - top) * columns + (x - left)] = Pack(c);
        }
    }
    return image;
}

Image RenderIcon(int size) {
    Image image{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
    const double s = size;
    // Supersampled so the small sizes stay smooth.
    const int samples = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double u = (x + (sx + 0.5) / samples) / s - 0.5;
                    const double v = (y + (sy + 0.5) / samples) / s - 0.5;
                    if (Distance(u, v) > kGroundRadius) {
                        continue;
                    }
                    Rgb c = kGround;
                    // The bowl: the lower half of an ellipse with a flat rim.
                    const double bu = u / kBowlRadiusX, bv = (v - kBowlTop) / kBowlRadiusY;
                    if (bv >= 0 && bu * bu + bv * bv <= 1.0) {
                        c = Mix(kBowl, kShade, 0.4 * bv + 0.5 * std::max(0.0, bu));
                    }
                    if (std::abs(v - kBowlTop) < kRimHalfHeight && std::abs(u) <= kRimHalfWidth) {
                        c = Mix(kBowl, kRimLight, 0.4);
                    }
                    // Two arcs of sound rising from the bowl.
                    for (double radius : kArcRadii) {
                        const double d = Distance(u, v - kArcCentreY) - radius;
                        if (v < kArcBelow && std::abs(d) < kArcHalfWidth &&
                            std::abs(u) < radius * kArcSpread) {
                            c = Mix(c, kSound, 0.9);
                        }
                    }
                    a += 1;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            }
            const double n = samples * samples;
            if (a > 0) {
                image.argb[static_cast<std::size_t>(y) * size + x] =
                    Pack(Rgb{r / a, g / a, b / a}, a / n);
            }
        }
    }
    return image;
}

std::string IconSvg() {
    // Drawn on a 256 grid centred on 128, the unit square scaled up.
    const double k = 256;
    auto at = [&](double unit) { return 128 + unit * k; };
    auto len = [&](double unit) { return unit * k; };
    auto colour = [](Rgb c) {
        char text[8];
        std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(Pack(c) & 0xFFFFFF));
        return std::string(text);
    };
    auto num = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v);
        return std::string(text);
    };
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "  <title>Selvantora</title>\n"
        "  <defs>\n"
        // The bowl darkens downwards and to the right, as RenderIcon shades it.
        "    <linearGradient id=\"bowl\" x1=\"0.3\" y1=\"0\" x2=\"1\" y2=\"1\">\n"
        "      <stop offset=\"0\" stop-color=\"" +
        colour(kBowl) +
        "\"/>\n"
        "      <stop offset=\"1\" stop-color=\"" +
        colour(Mix(kBowl, kShade, 0.9)) +
        "\"/>\n"
        "    </linearGradient>\n"
        "  </defs>\n";
    svg += "  <circle cx=\"128\" cy=\"128\" r=\"" + num(len(kGroundRadius)) + "\" fill=\"" +
           colour(kGround) + "\"/>\n";
    // The bowl: the lower half of the ellipse, closed along its top.
    const double rx = len(kBowlRadiusX), ry = len(kBowlRadiusY), top = at(kBowlTop);
    svg += "  <path d=\"M " + num(128 - rx) + " " + num(top) + " A " + num(rx) + " " + num(ry) +
           " 0 0 0 " + num(128 + rx) + " " + num(top) + " Z\" fill=\"url(#bowl)\"/>\n";
    svg += "  <rect x=\"" + num(128 - len(kRimHalfWidth)) + "\" y=\"" +
           num(top - len(kRimHalfHeight)) + "\" width=\"" + num(len(2 * kRimHalfWidth)) +
           "\" height=\"" + num(len(2 * kRimHalfHeight)) + "\" fill=\"" +
           colour(Mix(kBowl, kRimLight, 0.4)) + "\"/>\n";
    // The arcs: rings cut to where RenderIcon draws them, by a clip each.
    for (int i = 0; i < 2; ++i) {
        const double radius = kArcRadii[i];
        const double halfWidth = radius * kArcSpread;
        const double outer = radius + kArcHalfWidth;
        svg += "  <clipPath id=\"arc" + std::to_string(i) + "\"><rect x=\"" + num(at(-halfWidth)) +
               "\" y=\"" + num(at(kArcCentreY - outer)) + "\" width=\"" + num(len(2 * halfWidth)) +
               "\" height=\"" + num(len(kArcBelow - kArcCentreY + outer)) + "\"/></clipPath>\n";
        svg += "  <circle cx=\"128\" cy=\"" + num(at(kArcCentreY)) + "\" r=\"" + num(len(radius)) +
               "\" fill=\"none\" stroke=\"" + colour(Mix(kGround, kSound, 0.9)) +
               "\" stroke-width=\"" + num(len(2 * kArcHalfWidth)) + "\" clip-path=\"url(#arc" +
               std::to_string(i) + ")\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

Image RenderOptionsPicture(int width, int height) {
    Image image{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    const Rgb top{0.16, 0.16, 0.36}, bottom{0.93, 0.70, 0.55};
    for (int y = 0; y < height; ++y) {
        const Rgb row = Mix(top, bottom, static_cast<double>(y) / std::max(1, height - 1));
        for (int x = 0; x < width; ++x) {
            image.argb[static_cast<std::size_t>(y) * width + x] = Pack(row);
        }
    }
    // The icon's bowl, large, laid over the evening sky.
    const int size = std::max(1, std::min(width, height) * 9 / 10);
    const Image bowl = RenderIcon(size);
    const int left = (width - size) / 2, topEdge = (height - size) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t src = bowl.argb[static_cast<std::size_t>(y) * size + x];
            const double a = (src >> 24) / 255.0;
            std::uint32_t& dst =
                image.argb[static_cast<std::size_t>(y + topEdge) * width + (x + left)];
            auto channel = [&](int shift) {
                return ((src >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * (1 - a);
            };
            dst = 0xFF000000u | static_cast<std::uint32_t>(std::lround(channel(16))) << 16 |
                  static_cast<std::uint32_t>(std::lround(channel(8))) << 8 |
                  static_cast<std::uint32_t>(std::lround(channel(0)));
        }
    }
    return image;
}

}  // namespace res
