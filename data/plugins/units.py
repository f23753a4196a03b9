#!/usr/bin/env python3
# {
#   "Id": "units",
#   "Name": "Unit conversion",
#   "Description": "Length, mass, temperature, volume, data sizes and speed, offline",
#   "Version": "1.0.0",
#   "Author": "Lorvanta",
#   "TriggerKeywords": ["conv"],
#   "Lorvanta": {"Timeout": 3000}
# }
#
# Type "conv 5 km in mi", "conv 100 f c" or "conv 3.5 GiB MB". Without a
# target unit it lists the usual units of the same kind. Only the standard
# library; python3 3.9 or later.

import json
import math
import re
import sys

EXAMPLES = "conv 5 km in mi  ·  conv 100 f c  ·  conv 3.5 GiB MB"

# kind -> list of (symbol, factor to the kind's base unit, aliases).
# Aliases are matched with case first, then without (so "kb" finds kB, not
# kbit: bytes come before bits in the table).
LINEAR = {
    "length": [
        ("m", 1.0, ["m", "meter", "meters", "metre", "metres"]),
        ("km", 1000.0, ["km", "kilometer", "kilometers", "kilometre", "kilometres"]),
        ("cm", 0.01, ["cm", "centimeter", "centimeters", "centimetre", "centimetres"]),
        ("mm", 0.001, ["mm", "millimeter", "millimeters", "millimetre", "millimetres"]),
        ("µm", 1e-6, ["µm", "μm", "um", "micrometer", "micrometre", "micron", "microns"]),
        ("nm", 1e-9, ["nm", "nanometer", "nanometre"]),
        ("mi", 1609.344, ["mi", "mile", "miles"]),
        ("yd", 0.9144, ["yd", "yard", "yards"]),
        ("ft", 0.3048, ["ft", "foot", "feet", "'"]),
        ("in", 0.0254, ["in", "inch", "inches", '"']),
        ("nmi", 1852.0, ["nmi", "nautical mile", "nautical miles"]),
    ],
    "mass": [
        ("kg", 1.0, ["kg", "kilogram", "kilograms", "kilo", "kilos"]),
        ("g", 0.001, ["g", "gram", "grams"]),
        ("mg", 1e-6, ["mg", "milligram", "milligrams"]),
        ("µg", 1e-9, ["µg", "μg", "ug", "microgram", "micrograms"]),
        ("t", 1000.0, ["t", "tonne", "tonnes", "ton", "tons"]),
        ("lb", 0.45359237, ["lb", "lbs", "pound", "pounds"]),
        ("oz", 0.028349523125, ["oz", "ounce", "ounces"]),
        ("st", 6.35029318, ["st", "stone", "stones"]),
        ("ct", 0.0002, ["ct", "carat", "carats"]),
    ],
    "volume": [
        ("l", 1.0, ["l", "L", "liter", "liters", "litre", "litres"]),
        ("ml", 0.001, ["ml", "mL", "milliliter", "milliliters", "millilitre", "millilitres"]),
        ("cl", 0.01, ["cl", "cL", "centiliter", "centilitre"]),
        ("dl", 0.1, ["dl", "dL", "deciliter", "decilitre"]),
        ("m³", 1000.0, ["m³", "m3", "cubic meter", "cubic metre"]),
        ("cm³", 0.001, ["cm³", "cm3", "cc"]),
        ("gal", 3.785411784, ["gal", "gallon", "gallons", "us gal"]),
        ("imp gal", 4.54609, ["imp gal", "impgal", "uk gal", "imperial gallon"]),
        ("qt", 0.946352946, ["qt", "quart", "quarts"]),
        ("pt", 0.473176473, ["pt", "pint", "pints"]),
        ("cup", 0.2365882365, ["cup", "cups"]),
        ("fl oz", 0.0295735295625, ["fl oz", "floz", "fluid ounce", "fluid ounces"]),
        ("tbsp", 0.01478676478125, ["tbsp", "tablespoon", "tablespoons"]),
        ("tsp", 0.00492892159375, ["tsp", "teaspoon", "teaspoons"]),
    ],
    "data size": [
        ("B", 1.0, ["B", "byte", "bytes"]),
        ("kB", 1e3, ["kB", "KB", "kilobyte", "kilobytes"]),
        ("MB", 1e6, ["MB", "megabyte", "megabytes"]),
        ("GB", 1e9, ["GB", "gigabyte", "gigabytes"]),
        ("TB", 1e12, ["TB", "terabyte", "terabytes"]),
        ("PB", 1e15, ["PB", "petabyte", "petabytes"]),
        ("KiB", 1024.0, ["KiB", "kibibyte", "kibibytes"]),
        ("MiB", 1024.0**2, ["MiB", "mebibyte", "mebibytes"]),
        ("GiB", 1024.0**3, ["GiB", "gibibyte", "gibibytes"]),
        ("TiB", 1024.0**4, ["TiB", "tebibyte", "tebibytes"]),
        ("PiB", 1024.0**5, ["PiB", "pebibyte", "pebibytes"]),
        ("bit", 0.125, ["bit", "bits", "b"]),
        ("kbit", 125.0, ["kbit", "kilobit", "kilobits"]),
        ("Mbit", 125e3, ["Mbit", "Mb", "megabit", "megabits"]),
        ("Gbit", 125e6, ["Gbit", "Gb", "gigabit", "gigabits"]),
    ],
    "speed": [
        ("km/h", 1 / 3.6, ["km/h", "kmh", "kph", "kmph"]),
        ("m/s", 1.0, ["m/s", "mps"]),
        ("mph", 0.44704, ["mph", "mi/h"]),
        ("kn", 0.514444444444, ["kn", "kt", "knot", "knots"]),
        ("ft/s", 0.3048, ["ft/s", "fps"]),
    ],
}

# Temperature is not a factor away from its base: (to kelvin, from kelvin,
# the formula shown for a conversion into celsius, fahrenheit, kelvin).
TEMPERATURE = [
    ("°C", ["°C", "c", "celsius", "degc", "℃"]),
    ("°F", ["°F", "f", "fahrenheit", "degf", "℉"]),
    ("K", ["K", "k", "kelvin"]),
]
TO_KELVIN = {"°C": lambda v: v + 273.15, "°F": lambda v: (v - 32) * 5 / 9 + 273.15, "K": lambda v: v}
FROM_KELVIN = {
    "°C": lambda k: k - 273.15,
    "°F": lambda k: (k - 273.15) * 9 / 5 + 32,
    "K": lambda k: k,
}
TEMPERATURE_FORMULA = {
    ("°C", "°F"): "{n} °C × 9/5 + 32",
    ("°F", "°C"): "({n} °F − 32) × 5/9",
    ("°C", "K"): "{n} °C + 273.15",
    ("K", "°C"): "{n} K − 273.15",
    ("°F", "K"): "({n} °F − 32) × 5/9 + 273.15",
    ("K", "°F"): "({n} K − 273.15) × 9/5 + 32",
}

CONNECTORS = {"in", "to", "as", "into", "->", "→", "=", "=>"}


class Unit:
    def __init__(self, kind, symbol, factor, aliases):
        self.kind, self.symbol, self.factor, self.aliases = kind, symbol, factor, aliases


UNITS = [Unit(k, s, f, a) for k, rows in LINEAR.items() for s, f, a in rows] + [
    Unit("temperature", s, None, a) for s, a in TEMPERATURE
]


def find_exact(text):
    """The unit `text` names: with case first, then ignoring case."""
    for unit in UNITS:
        if text in unit.aliases:
            return unit
    low = text.lower()
    for unit in UNITS:
        if any(a.lower() == low for a in unit.aliases):
            return unit
    return None


def find_prefixed(text, kind=None, symbols_only=False):
    """Units with an alias (or only the symbol) that begins with `text`,
    case ignored."""
    low = text.lower()

    def names(u):
        return [u.symbol] if symbols_only else u.aliases

    return [
        u
        for u in UNITS
        if (kind is None or u.kind == kind) and any(a.lower().startswith(low) for a in names(u))
    ]


NUMBER = re.compile(r"^\s*([-+]?(?:\d[\d,]*(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?)\s*(.*)$")


def parse_number(text):
    # "1,000" is a thousands separator, "1,5" a decimal comma.
    if re.fullmatch(r"[-+]?\d{1,3}(,\d{3})+(\.\d*)?([eE][-+]?\d+)?", text):
        text = text.replace(",", "")
    elif text.count(",") == 1 and "." not in text:
        text = text.replace(",", ".")
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def fmt(value):
    """A number as people write it: up to 10 significant digits, no exponent
    for everyday sizes, no trailing zeros, no "-0"."""
    if value == 0:
        return "0"
    if 1e-6 <= abs(value) < 1e15:
        digits = max(0, 9 - int(math.floor(math.log10(abs(value)))))
        text = f"{value:.{digits}f}"
        if "." in text:
            text = text.rstrip("0").rstrip(".")
        return "0" if text in ("-0", "") else text
    return f"{value:.9g}"


def convert(value, src, dst):
    """The result and the formula shown under it."""
    n = fmt(value)
    if src.kind == "temperature":
        result = FROM_KELVIN[dst.symbol](TO_KELVIN[src.symbol](value))
        formula = TEMPERATURE_FORMULA.get((src.symbol, dst.symbol), "{n} " + src.symbol)
        return result, formula.format(n=n) + f" = {fmt(result)} {dst.symbol}"
    factor = src.factor / dst.factor
    result = value * factor
    if factor >= 1 or factor == 0:
        step = f"× {fmt(factor)}"
    else:
        step = f"÷ {fmt(1 / factor)}"
    return result, f"{n} {src.symbol} {step} = {fmt(result)} {dst.symbol}"


def copy_actions(number, full):
    return [
        {"id": "copy-to-clipboard", "name": "Copy number", "text": number},
        {"id": "copy-to-clipboard", "name": "Copy result", "text": full},
    ]


def result_item(value, src, dst, score):
    result, formula = convert(value, src, dst)
    number = fmt(result)
    title = f"{number} {dst.symbol}"
    full = f"{fmt(value)} {src.symbol} = {title}"
    return {"title": title, "subtitle": formula, "score": score, "actions": copy_actions(number, full)}


def hint(title, subtitle=EXAMPLES, score=0):
    return {"title": title, "subtitle": subtitle, "score": score}


def symbols(units, limit=8):
    names = [u.symbol for u in units[:limit]]
    return ", ".join(names) + (", …" if len(units) > limit else "")


def split_units(words):
    """The longest leading run of words that names a unit, and the rest."""
    for end in range(len(words), 0, -1):
        unit = find_exact(" ".join(words[:end]))
        if unit:
            return unit, words[end:]
    return None, words


def answer_with_target(value, src, target, connector_only):
    dst = find_exact(target)
    same_kind = [u for u in UNITS if u.kind == src.kind]
    items = []
    if dst is not None and dst.kind == src.kind:
        items.append(result_item(value, src, dst, 100))
    # Once the target names a unit, only symbols that continue it ("m" -> mm,
    # mi) are offered; while it names none yet, every alias helps.
    candidates = [u for u in find_prefixed(target, src.kind, dst is not None) if u is not dst]
    items += [result_item(value, src, u, 50) for u in candidates]
    if connector_only:
        shown = {id(dst)} | {id(u) for u in candidates}
        items += [result_item(value, src, u, 10) for u in same_kind if u is not src and id(u) not in shown]
    if not items:
        if dst is not None:
            items.append(
                hint(
                    f"Cannot convert {src.kind} ({src.symbol}) to {dst.kind} ({dst.symbol})",
                    f"{src.kind.capitalize()} units: {symbols(same_kind, 12)}",
                )
            )
        else:
            items.append(
                hint(
                    f"Unknown target unit “{target}”",
                    f"{src.kind.capitalize()} units: {symbols(same_kind, 12)}",
                )
            )
    return items


def answer(search):
    search = search.strip().replace("−", "-")
    if not search:
        return [
            hint("Convert units: number, unit, then the unit you want", EXAMPLES, 3),
            hint("Kinds", "length · mass · temperature · volume · data size (kB, KiB…) · speed", 2),
        ]
    match = NUMBER.match(search)
    value = parse_number(match.group(1)) if match else None
    if value is None:
        return [hint("Type a number, then a unit: conv 5 km in mi")]
    words = match.group(2).split()
    if not words:
        return [hint(f"{fmt(value)} … which unit?", "Then the target unit, e.g. " + EXAMPLES)]
    src, rest = split_units(words)
    if src is None:
        partial = find_prefixed(words[0])
        if partial and len(words) == 1:
            return [hint(f"{fmt(value)} {words[0]}… keep typing", "Units: " + symbols(partial))]
        return [hint(f"Unknown unit “{words[0]}”", "Try " + EXAMPLES)]
    connector_only = False
    if rest and rest[0].lower() in CONNECTORS:
        if len(rest) > 1:
            rest = rest[1:]
        else:
            connector_only = True  # "5 km in" may still become "in mi"; "in" is inch too
    if not rest:
        others = [u for u in UNITS if u.kind == src.kind and u is not src]
        return [result_item(value, src, u, 10) for u in others]
    return answer_with_target(value, src, " ".join(rest), connector_only)


def main():
    try:
        request = json.loads(sys.stdin.buffer.read().decode("utf-8"))
        method = request.get("method")
        params = request.get("params") or {}
    except (ValueError, AttributeError) as e:
        reply = {"error": {"message": f"Unreadable request: {e}"}}
    else:
        if method == "query":
            reply = {"result": {"items": answer(str(params.get("search", "")))}}
        elif method == "action":
            reply = {"result": {"actions": []}}  # every action is the launcher's own
        else:
            reply = {"error": {"message": f"Unknown method: {method}"}}
    # ASCII-only JSON: right whatever encoding stdout was given.
    sys.stdout.write(json.dumps(reply) + "\n")


if __name__ == "__main__":
    main()
