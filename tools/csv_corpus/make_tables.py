# Tables Python's csv module writes, for the file list's CSV reader and its guess of the
# format: both quote characters, the separators ; , TAB |, CR LF and LF, names holding the
# other quote, the separator, the quote itself, apostrophes and line breaks, sizes on both
# sides of the 64 KiB a run is cut to before the guess and of the 256 KiB guessed from; and
# tables whose first row holds a cell longer than a cell read whole (letters, or prose with
# separators, line breaks, quotes and apostrophes). Writes NAME.csv and NAME.cells (the
# cells Python reads back, each followed by a NUL) into OUTDIR, and OUTDIR/index.txt.
# EDGE tables more hold the shapes that once misled the guess: a first cell longer than the
# bytes guessed from, quoted or not, in the first row or after a header row, beside cells of
# quotes only; tables quoted all through with apostrophes; and first cells just over the
# bytes guessed from beside cells of quotes only.
#   make_tables.py OUTDIR COUNT SEED [LONG [EDGE]]
import csv, io, os, random, sys

folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
long_count = int(sys.argv[4]) if len(sys.argv) > 4 else 0
edge_count = int(sys.argv[5]) if len(sys.argv) > 5 else 0
os.makedirs(folder, exist_ok=True)
csv.field_size_limit(sys.maxsize)
rnd = random.Random(seed)
SEPS = [';', ',', '\t', '|']
index = []


def write(name, rows, sep, brk, q, quoting, what):
    buf = io.StringIO(newline='')
    csv.writer(buf, delimiter=sep, quotechar=q, lineterminator=brk, quoting=quoting).writerows(rows)
    text = buf.getvalue()
    back = [c for r in csv.reader(io.StringIO(text, newline=''), delimiter=sep, quotechar=q) for c in r]
    open(f'{folder}/{name}.csv', 'w', encoding='utf-8', newline='').write(text)
    open(f'{folder}/{name}.cells', 'wb').write(b''.join(c.encode('utf-8') + b'\0' for c in back))
    index.append(f'{name}\t{q!r}\t{sep!r}\t{brk!r}\t{what}\t{len(text.encode())}\t{len(back)}')


def cell(kind, k, q, oq, sep):
    other_sep = rnd.choice([s for s in SEPS if s != sep])
    return {
        'name': f'/m/r{k}.txt',
        'other': f'/m/12{oq} disk {k}.txt',
        'quote': f'/m/it{q}s {k}.txt',
        'apos': f"/m/it's {k}.txt",
        'sep': f'/m/x{sep}y {k}.txt',
        'osep': f'/m/a{other_sep}b {k}.txt',
        'break': f'/m/l{k}\r\nm.txt' if rnd.random() < 0.5 else f'/m/l{k}\nm.txt',
        'text': rnd.choice(["it's; here", 'say "hi"', 'x;y', 'a, b', 'c|d', '12" disk', "'q'", '"q"', 'plain', '']),
        'num': str(k),
        'empty': '',
    }[kind]


def table(i):
    q = rnd.choice(['"', "'"])
    oq = "'" if q == '"' else '"'
    sep = rnd.choice(SEPS)
    brk = rnd.choice(['\r\n', '\n'])
    quoting = rnd.choices([csv.QUOTE_MINIMAL, csv.QUOTE_ALL, csv.QUOTE_NONNUMERIC], [6, 1, 1])[0]
    # Sizes: mostly around the 64 KiB cut, some small, some beyond the 256 KiB guessed from.
    size = int(rnd.choice([rnd.uniform(40e3, 150e3)] * 6 + [rnd.uniform(1e3, 40e3), rnd.uniform(150e3, 330e3)]))
    cols = rnd.randint(1, 4)
    style = rnd.choice(['early', 'random', 'rare', 'rare', 'random'])
    kinds = ['name', 'other', 'quote', 'apos', 'sep', 'osep', 'break', 'text', 'num', 'empty']
    if style == 'random':
        weights = [rnd.choice([0, 0.001, 0.02, 0.2, 1]) for _ in kinds]
        weights[0] = 1
    else:
        weights = [1, 0, rnd.choice([0, 0.05]), rnd.choice([0, 0.05, 0.5]), rnd.choice([0, 0.1]), rnd.choice([0, 0.05]),
                   0, rnd.choice([0, 0.3]), rnd.choice([0, 0.5]), 0]
    rows = []
    if style == 'early':
        rows.append(['x' + sep + 'y', '/m/a.txt'])
        rows.append([f'12{oq} disk', '/m/b.txt'])
        tail = rnd.choice(["it's; here", f"it's{sep} here", 'say "hi"', 'plain', f'12{oq} disk'])
    # Where the lone other quotes of a rare table stand (row numbers), one or two of them.
    rare = set(rnd.sample(range(0, 3000), rnd.randint(1, 2))) if style == 'rare' else set()
    total, k = 0, 0
    while total < size:
        if style == 'early':
            row = [f'/m/r{k}.txt', tail][:max(cols, 2)]
        else:
            row = [cell(rnd.choices(kinds, weights)[0], k, q, oq, sep) for _ in range(cols)]
            if k in rare:
                row[rnd.randrange(cols)] = cell('other', k, q, oq, sep)
        rows.append(row)
        total += sum(len(c) + 1 for c in row) + len(brk)
        k += 1
    write(f't{i:04d}', rows, sep, brk, q, quoting, style)




def long_table(i):
    q = rnd.choice(['"', "'"])
    oq = "'" if q == '"' else '"'
    sep = rnd.choice(SEPS)
    brk = rnd.choice(['\r\n', '\n'])
    size = rnd.choice([40000, 70000, 100000, 200000, 262143, 262144, 300000, 600000])
    kind = rnd.choice(['letters', 'prose', 'prose_apos', 'prose_q'])
    unit = {'letters': 'w', 'prose': 'He said, "go;\tnow"\nand |went| ', 'prose_apos': "It's; a 'test', he said\r\n| ",
            'prose_q': f'a {q}b{q} c{sep} d\n'}[kind]
    long = (unit * (size // len(unit) + 1))[:size]
    quoting = rnd.choice([csv.QUOTE_MINIMAL, csv.QUOTE_ALL])
    rows = [['/m/a.txt', '/m/b c.txt'], ['/m/c.txt', '1']]
    tail = rnd.choice(['1', "it's", f'12{oq} disk', f'x{sep}y'])
    rows += [[f'/m/r{k}.txt', tail if rnd.random() < 0.5 else str(k)] for k in range(rnd.choice([50, 500, 4000]))]
    rows[0].insert(rnd.choice([0, 1]), long)
    write(f'l{i:04d}', rows, sep, brk, q, quoting, f'long-{kind}-{size}')


# Cells of quotes only: a quote alone, doubled, tripled, of either kind.
QUOTE_CELLS = ["'", "''", "'''", '"', '""', '"""']


def long_cell(kind, size, q, sep, brk):
    other_sep = rnd.choice([s for s in SEPS if s != sep])
    unit = {'letters': 'w', 'prose': 'He said, "go;\tnow"\nand |went| ', 'prose_apos': "It's; a 'test', he said\r\n| ",
            'prose_q': f'a {q}b{q} c{sep} d\n', 'sep': 'w' * rnd.choice([999, 70000, 150000]) + sep,
            'other_sep': 'w' * rnd.choice([999, 70000]) + other_sep, 'brk': 'w' * rnd.choice([999, 70000]) + brk}[kind]
    return (unit * (size // len(unit) + 1))[:size]


def edge_long(i):
    # A first cell longer than the bytes guessed from (or just shorter), in the first row or
    # after a header row, beside cells of quotes only; then names, some holding apostrophes.
    q = rnd.choice(['"', "'"])
    oq = "'" if q == '"' else '"'
    sep = rnd.choice(SEPS)
    brk = rnd.choice(['\r\n', '\n'])
    size = rnd.choice([262000, 262143, 262145, 270000, 300000, 400000, 600000])
    kind = rnd.choice(['letters', 'sep', 'sep', 'other_sep', 'brk', 'prose', 'prose_apos', 'prose_q'])
    quoting = rnd.choice([csv.QUOTE_MINIMAL, csv.QUOTE_MINIMAL, csv.QUOTE_ALL])
    head = rnd.random() < 0.5
    first = [long_cell(kind, size, q, sep, brk)] + rnd.sample(QUOTE_CELLS, rnd.randint(0, 3))
    if rnd.random() < 0.3:
        first.append('/m/first.txt')
    tails = rnd.choice([['its', "it's"], ['1', "it's"], ['its'], [f'12{oq} disk', '1'], [f'x{sep}y', "it's"]])
    rows = [['name', 'kind']] if head else []
    rows.append(first)
    rows += [[f'/m/r{k}.txt', rnd.choice(tails)] for k in range(rnd.choice([50, 1000, 4000]))]
    write(f'e{i:04d}', rows, sep, brk, q, quoting, f'edge-long-{"row2" if head else "row1"}-{kind}-{size}')


def edge_all_quoted(i):
    # Every cell quoted, mostly with apostrophes and '|', names holding the other quote (often
    # just once), apostrophes, separators, line breaks and cells of quotes only.
    q = rnd.choice(["'", "'", "'", '"'])
    oq = "'" if q == '"' else '"'
    sep = rnd.choice(['|', '|', ';', ',', '\t'])
    brk = rnd.choice(['\r\n', '\n'])
    size = int(rnd.choice([rnd.uniform(5e3, 60e3), rnd.uniform(60e3, 140e3), rnd.uniform(60e3, 140e3), rnd.uniform(140e3, 300e3)]))
    cols = rnd.randint(1, 6)
    kinds = ['name', 'other', 'quote', 'apos', 'sep', 'osep', 'break', 'text', 'num', 'empty', 'quotes']
    weights = [rnd.choice([0, 0.001, 0.02, 0.2, 1]) for _ in kinds]
    weights[0] = 1
    rows, total, k = [], 0, 0
    while total < size:
        row = [rnd.choice(QUOTE_CELLS) if kind == 'quotes' else cell(kind, k, q, oq, sep)
               for kind in rnd.choices(kinds, weights, k=cols)]
        rows.append(row)
        total += sum(len(c) + 3 for c in row) + len(brk)
        k += 1
    # Often one cell of letters longer than a cell read whole, in a row of its own or amid one.
    what = 'edge-all-quoted'
    if rnd.random() < 0.6:
        r = rnd.choice([0, rnd.randrange(len(rows))])
        rows[r][rnd.randrange(len(rows[r]))] = 'w' * rnd.randint(64 << 10, 80 << 10)
        what += f'-long-in-row-{r}'
    write(f'a{i:04d}', rows, sep, brk, q, csv.QUOTE_ALL, what)


def edge_first_cell(i):
    # Minimal quoting, a first cell about as long as the bytes guessed from (letters or prose),
    # then rows with cells of quotes only and names.
    q = rnd.choice(['"', '"', "'"])
    oq = "'" if q == '"' else '"'
    sep = rnd.choice(['|', '|', ';', ',', '\t'])
    brk = rnd.choice(['\r\n', '\n'])
    size = rnd.randint(255 << 10, 258 << 10)
    kind = rnd.choice(['letters', 'prose', 'prose_apos', 'prose_q', 'sep'])
    rows = [[long_cell(kind, size, q, sep, brk), '/m/a.txt']]
    for k in range(rnd.choice([20, 200, 2000])):
        rows.append([f'/m/r{k}.txt', rnd.choice(QUOTE_CELLS + [f'12{oq} disk', "it's", str(k)])])
    write(f'f{i:04d}', rows, sep, brk, q, csv.QUOTE_MINIMAL, f'edge-first-cell-{kind}-{size}')


for i in range(count):
    table(i)
for i in range(long_count):
    long_table(i)
for i in range(edge_count):
    [edge_long, edge_all_quoted, edge_first_cell][i % 3](i)
# The table of a report: apostrophes quote, a lone double quote in its second row.
write('report', [['x;y', '/m/a.txt'], ['12" disk', '/m/b.txt']] + [[f'/m/r{k}.txt', "it's; here"] for k in range(5000)],
      ';', '\r\n', "'", csv.QUOTE_MINIMAL, 'report')
open(folder + '/index.txt', 'w').write('\n'.join(index) + '\n')
