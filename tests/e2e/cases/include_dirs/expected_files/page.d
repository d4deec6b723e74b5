page.html: \
 site/page.tq \
 inc \
 inc/code.txt \
 inc/defs.txt \
 more/a.txt \
 more/data.bin \
 site \
 site/near.txt
site/page.tq:
inc:
inc/code.txt:
inc/defs.txt:
more/a.txt:
more/data.bin:
site:
site/near.txt:
