# Collects every string literal of the interpreter tests into test_scripts.json (run from the repository root).
import re, json, glob, codecs
lit = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
out = []
seen = set()
def cunescape(s):
    # C escapes used in the tests: \n \t \" \\ \xNN \' 
    r = []; i = 0
    while i < len(s):
        c = s[i]
        if c == '\\' and i + 1 < len(s):
            n = s[i+1]
            m = {'n':'\n','t':'\t','r':'\r','"':'"','\\':'\\',"'":"'",'0':'\0','a':'\a','b':'\b','f':'\f'}
            if n == 'x':
                j = i + 2; h = ''
                while j < len(s) and s[j] in '0123456789abcdefABCDEF': h += s[j]; j += 1
                r.append(chr(int(h, 16))); i = j; continue
            if n in m: r.append(m[n]); i += 2; continue
            r.append(n); i += 2; continue
        r.append(c); i += 1
    return ''.join(r)
for f in sorted(glob.glob('tests/scripting/engine/*Test.cpp')):
    if 'Differential' in f or 'Hostile' in f: continue
    src = open(f, encoding='utf-8').read()
    src = re.sub(r'//[^\n]*', '', src)
    # join adjacent literals separated only by whitespace
    pieces = []
    pos = 0
    for m in lit.finditer(src):
        between = src[pos:m.start()]
        if pieces and re.fullmatch(r'\s*', between):
            pieces[-1] += m.group(1)
        else:
            pieces.append(m.group(1))
        pos = m.end()
    for p in pieces:
        t = cunescape(p)
        if any(ord(ch) > 0x7f for ch in t) or '\0' in t: continue
        if len(t) < 1 or t in seen: continue
        seen.add(t); out.append(t)
json.dump(out, open('tests/scripting/engine/differential/test_scripts.json', 'w'), indent=0)
print(len(out))
