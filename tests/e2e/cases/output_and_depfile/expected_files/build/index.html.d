build/index.html: \
 site/index.tq \
 site/defs.txt \
 site/img \
 site/img/logo.png \
 site/nodefs.txt \
 site/nothing.bin \
 site/parts/deep/a\ b\#c$$.txt \
 site/parts/gone.txt \
 site/parts/head.txt
site/index.tq:
site/defs.txt:
site/img:
site/img/logo.png:
site/nodefs.txt:
site/nothing.bin:
site/parts/deep/a\ b\#c$$.txt:
site/parts/gone.txt:
site/parts/head.txt:
