# Holds two probes' readings of one corpus side by side: how many tables each read right,
# and the tables the first read right and the second not (right->wrong), and the other way.
#   compare.py OUTDIR FIRST.txt SECOND.txt
import sys

folder, first, second = sys.argv[1:4]
what = {l.split('\t')[0]: l.rstrip('\n').split('\t')[1:] for l in open(folder + '/index.txt')}
a = {l.split()[0]: l.split()[1] == 'ok' for l in open(first)}
b = {l.split()[0]: l.split()[1] == 'ok' for l in open(second)}
print(f'{first}: {sum(a.values())} of {len(a)} right; {second}: {sum(b.values())} of {len(b)} right')
for label, names in (('right->wrong', [n for n in a if a[n] and not b.get(n)]),
                     ('wrong->right', [n for n in a if not a[n] and b.get(n)])):
    print(f'{label}: {len(names)}')
    for n in names:
        print('  ' + n + '\t' + '\t'.join(what.get(n, [])))
