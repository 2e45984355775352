#!/usr/bin/env python3
"""Writes a windows-1252 CSV of the requested size with Western European text.

Usage: generate.py OUTPUT SIZE_BYTES
Rows differ (ids, amounts, rotating words) so the file is not one repeated block.
"""
import random
import sys

WORDS = ("Montréal Zürich Köln São Málaga Kraków Göteborg Besançon Genève Århus Coruña Ísafjörður "
         "crème brûlée façade naïve déjà café jalapeño smörgåsbord Übermaß größe piñata fiancée "
         "résumé coöperate œuvre Ægir “quoted” ‘single’ – — … € £ ¥ © ® ™ ° ± µ ¶ · ½ ¾ "
         "plain ascii words to keep the mix realistic order customer amount total region").split()
CITIES = ["Montréal", "Zürich", "Köln", "São Paulo", "Málaga", "Genève", "Göteborg", "Besançon"]


def main() -> None:
    out_path, size = sys.argv[1], int(sys.argv[2])
    rng = random.Random(1252)
    with open(out_path, "wb") as out:
        header = "id,city,amount,note\n".encode("cp1252")
        out.write(header)
        written = len(header)
        row = 0
        while written < size:
            lines = []
            for _ in range(2000):
                row += 1
                note = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))
                lines.append(f'{row},{rng.choice(CITIES)},{rng.randint(0, 10**7) / 100:.2f},"{note}"\n')
            block = "".join(lines).encode("cp1252")
            out.write(block)
            written += len(block)


if __name__ == "__main__":
    main()
