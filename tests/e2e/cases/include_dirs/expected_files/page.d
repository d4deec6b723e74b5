page.html: \
 site/page.tq \
 inc/code.txt \
 inc/defs.txt \
 more/a.txt \
 more/data.bin \
 site/near.txt
site/page.tq:
inc/code.txt:
inc/defs.txt:
more/a.txt:
more/data.bin:
site/near.txt:
