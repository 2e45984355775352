#!/usr/bin/python3
# Writes an .xlsx of ROWS rows x 10 columns as spreadsheet programs write them:
# shared strings, numbers, a date-formatted column, booleans; deflated parts.
# Usage: excel_make.py <out.xlsx> [rows]
import random
import sys
import zipfile

out = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
rng = random.Random(42)
words = ['alpha', 'beta', 'gamma', 'delta', 'epsilon', 'zeta', 'eta', 'theta', 'iota', 'kappa']
pool = [f'{rng.choice(words)} {i}' for i in range(5000)]
cities = ['Berlin', 'Paris', 'Lisboa', 'Kraków', 'Zürich', 'Tōkyō', 'Oslo', 'Roma']
shared = pool + cities
city_base = len(pool)

NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'


def cols():
    return ['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J']


def sheet_rows():
    c = cols()
    head = ['id', 'name', 'amount', 'day', 'flag', 'city', 'qty', 'price', 'ratio', 'code']
    yield '<row r="1">' + ''.join(f'<c r="{c[i]}1" t="inlineStr"><is><t>{h}</t></is></c>' for i, h in enumerate(head)) + '</row>'
    for r in range(2, rows + 2):
        amount = round(rng.uniform(-1000, 1000), 2)
        yield (f'<row r="{r}">'
               f'<c r="A{r}"><v>{r - 1}</v></c>'
               f'<c r="B{r}" t="s"><v>{rng.randrange(len(pool))}</v></c>'
               f'<c r="C{r}"><v>{amount}</v></c>'
               f'<c r="D{r}" s="1"><v>{40000 + r % 5000}</v></c>'
               f'<c r="E{r}" t="b"><v>{r % 2}</v></c>'
               f'<c r="F{r}" t="s"><v>{city_base + r % len(cities)}</v></c>'
               f'<c r="G{r}"><v>{rng.randrange(1000)}</v></c>'
               f'<c r="H{r}"><v>{rng.random() * 100:.4f}</v></c>'
               f'<c r="I{r}"><v>{rng.random()}</v></c>'
               f'<c r="J{r}" t="s"><v>{rng.randrange(len(pool))}</v></c>'
               '</row>')


with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>')
    z.writestr('_rels/.rels', f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr('xl/workbook.xml', f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{NS}" xmlns:r="{REL}"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="{REL}/styles" Target="styles.xml"/></Relationships>')
    z.writestr('xl/styles.xml', f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{NS}"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>')
    z.writestr('xl/sharedStrings.xml', f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{NS}" count="{len(shared)}" uniqueCount="{len(shared)}">' + ''.join(f'<si><t>{s}</t></si>' for s in shared) + '</sst>')
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{NS}"><dimension ref="A1:J{rows + 1}"/><sheetData>'.encode())
        batch = []
        for line in sheet_rows():
            batch.append(line)
            if len(batch) == 10000:
                f.write(''.join(batch).encode())
                batch = []
        f.write(''.join(batch).encode())
        f.write(b'</sheetData></worksheet>')
