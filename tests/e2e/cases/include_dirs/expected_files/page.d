page.html: \
 site/page.tq \
 inc/a.txt \
 inc/code.txt \
 inc/data.bin \
 inc/defs.txt \
 more/a.txt \
 more/data.bin \
 site/a.txt \
 site/code.txt \
 site/data.bin \
 site/defs.txt \
 site/near.txt
site/page.tq:
inc/a.txt:
inc/code.txt:
inc/data.bin:
inc/defs.txt:
more/a.txt:
more/data.bin:
site/a.txt:
site/code.txt:
site/data.bin:
site/defs.txt:
site/near.txt:
