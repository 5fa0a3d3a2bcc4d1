#!/usr/bin/env python3
"""Writes the example channel lists small.tnf and large.tnf beside this script.

Every name is made up. The numbers are the kind a receiver holds: LNB and transponder frequencies in
MHz, symbol rates in ksymbol/s, PIDs below 8192. The output is the canonical form the TNF writer
produces (CR LF lines, all 32 antenna slots), so `cv3 tnf normalize` gives back the same bytes.
Deterministic: the same script always writes the same files.
"""

import os

UNUSED_LNB = 4294967295


class Lcg:
    """A small linear congruential generator, so the output never depends on Python's random module."""

    def __init__(self, seed):
        self.state = seed

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (self.state >> 33) % n

    def pick(self, items):
        return items[self.below(len(items))]

    def chance(self, percent):
        return self.below(100) < percent

    def shuffled(self, items):
        items = list(items)
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]
        return items


STEMS = ["Kestrel", "Bluefield", "Norden", "Tidewater", "Amberly", "Corvane", "Silvermoor", "Halden",
         "Rivenport", "Westmark", "Lunaris", "Ostara", "Brightwater", "Calder", "Fenwick", "Marrow",
         "Quillon", "Sorrel", "Tamsin", "Vellum", "Wynford", "Yarrow", "Zephyra", "Ashgrove"]
TV_TOPICS = ["One", "Two", "Movies", "Sport", "News", "Kids", "Docs", "Music", "Travel", "Cooking",
             "Comedy", "Classics", "Shop", "Weather", "Nature", "Science", "History", "Drama"]
TV_SUFFIXES = ["", " HD", " 2", " Plus", " +1"]
RADIO_TOPICS = ["Radio", "FM", "Jazz Radio", "Classic Radio", "Talk", "Hits", "Country Radio", "Folk Radio"]
RADIO_SUFFIXES = ["", " 2", " Live"]
PROVIDER_KINDS = ["Media", "Broadcasting", "Networks", "Group", "Television", "Audio"]

# Name, LNB local oscillator (MHz), DiSEqC port.
SATELLITES = [("Nordstar 5E", 9750, 0), ("Helion 13E", 9750, 1), ("Corvus 19E", 10600, 2),
              ("Lyra 23E", 10600, 3), ("Draco 28E", 9750, 0), ("Pavo 42E", 10600, 1)]
SYMBOL_RATES = [22000, 27500, 27500, 29700, 30000]
FEC_CODES = [1, 2, 3, 3, 4, 5]  # 1/2, 2/3, 3/4, 3/4, 5/6, 7/8

MENU = [0, 0, 1, 0, 100, 0, 1, 0, 0, 1, 1, 5, 0, 0, 0, 0, 0, 0, 0, 26, 12, 22, 36, 0, 0, 0, 1234, 0,
        11778, 27500, 22000, 27500, 29700, 30000, 0, 1, 3, 0, 0, 1, 511, 512, 511, 0]


def antenna_lines(satellites):
    lines = []
    for slot in range(32):
        if slot < len(satellites):
            name, lnb, port = satellites[slot]
            # slot, LNB, position, movement, satellite id, 22 kHz setting, motor, DiSEqC command, name
            fields = [slot, lnb, 0, 0, slot + 1, 1, 0, port, name]
        else:
            fields = [slot, UNUSED_LNB, 0, 0, 0, 0, 0, 0, ""]
        lines.append("\t".join(map(str, fields)))
    return lines


def unique_names(rng, stems, topics, suffixes):
    """Every combination once, in a shuffled order."""
    return rng.shuffled(s + " " + t + x for s in stems for t in topics for x in suffixes)


def make_list(seed, satellites, streams_per_satellite, providers, tv, radio, favorite_sizes):
    rng = Lcg(seed)
    networks = []
    streams = []  # (antenna, network, frequency, symbol rate, polarisation, fec, onid, tsid)
    for slot, (sat_name, _, _) in enumerate(satellites):
        base = sat_name.split()[0]
        sat_networks = [len(networks), len(networks) + 1]
        networks += [base + " Digital", base + " Direct"]
        frequencies = rng.shuffled(range(10714, 12750, 19))[:streams_per_satellite]
        for k, frequency in enumerate(sorted(frequencies)):
            network = sat_networks[k % 2]
            streams.append((slot, network, frequency, rng.pick(SYMBOL_RATES), rng.below(2),
                            rng.pick(FEC_CODES), 100 + network, 1000 + len(streams)))

    provider_names = [s + " " + k for s, k in
                      zip(rng.shuffled(STEMS * 30), rng.shuffled(PROVIDER_KINDS * 120))]
    provider_names = list(dict.fromkeys(provider_names))[:providers]

    tv_names = unique_names(rng, STEMS, TV_TOPICS, TV_SUFFIXES)
    radio_names = unique_names(rng, STEMS, RADIO_TOPICS, RADIO_SUFFIXES)
    kinds = ["V"] * tv + ["A"] * radio
    kinds = rng.shuffled(kinds)
    services = []
    sid_per_stream = {}
    for kind in kinds:
        ts = rng.below(len(streams))
        sid = sid_per_stream.get(ts, 100 * (ts % 50) + 1)
        sid_per_stream[ts] = sid + 1
        pmt = 256 + (sid % 4000)
        if kind == "V":
            name = tv_names.pop()
            video = 512 + 16 * (sid % 400)
            audio = video + 1
            pcr = video
            service_kind = 25 if name.endswith(" HD") else 1
        else:
            name = radio_names.pop()
            video = 0
            audio = 1024 + 4 * (sid % 1500)
            pcr = audio
            service_kind = 2
        flags = ["TRUE" if rng.chance(2) else "FALSE", "TRUE" if rng.chance(3) else "FALSE",
                 "TRUE" if rng.chance(35) else "FALSE"]
        services.append([kind, sid, pmt, video, audio, pcr, service_kind] + flags +
                        [ts, rng.below(len(provider_names)), name, 0])

    favorites = []
    for index, size in enumerate(favorite_sizes):
        group, lst = index // 4, index % 4
        for entry in sorted(rng.shuffled(range(len(services)))[:size]):
            favorites.append((group, lst, entry))

    lines = ["[CALVORA V3 FILE]", "[ANTENNA]"] + antenna_lines(satellites)
    lines += ["[TS]"] + ["\t".join(map(str, ts)) for ts in streams]
    lines += ["[NETWORK]"] + networks
    lines += ["[PROVIDER]"] + provider_names
    lines += ["[FAVORITE]"] + ["\t".join(map(str, f)) for f in favorites]
    lines += ["[SERVICE]"] + ["\t".join(map(str, s)) for s in services]
    lines += ["[MENU]", "\t".join(map(str, MENU))]
    return "".join(line + "\r\n" for line in lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lists = {
        "small.tnf": make_list(2026, SATELLITES[1:3], 4, 6, 28, 12, [10, 5, 0, 0, 6, 0, 0, 0]),
        "large.tnf": make_list(1977, SATELLITES, 45, 120, 1400, 400, [100, 60, 45, 30, 80, 25, 40, 100]),
    }
    for name, text in lists.items():
        with open(os.path.join(here, name), "wb") as out:
            out.write(text.encode("ascii"))


if __name__ == "__main__":
    main()
