build/index.html: \
 site/index.tq \
 site/defs.txt \
 site/img/logo.png \
 site/parts/deep/a\ b\#c$$.txt \
 site/parts/head.txt
site/index.tq:
site/defs.txt:
site/img/logo.png:
site/parts/deep/a\ b\#c$$.txt:
site/parts/head.txt:
