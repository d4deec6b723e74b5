page.html: \
 page.tq \
 p0.txt \
 p1.txt \
 p10.txt \
 p11.txt \
 p12.txt \
 p13.txt \
 p14.txt \
 p15.txt \
 p16.txt \
 p17.txt \
 p18.txt \
 p19.txt \
 p2.txt \
 p20.txt \
 p21.txt \
 p22.txt \
 p23.txt \
 p24.txt \
 p25.txt \
 p26.txt \
 p27.txt \
 p28.txt \
 p29.txt \
 p3.txt \
 p30.txt \
 p31.txt \
 p32.txt \
 p33.txt \
 p34.txt \
 p35.txt \
 p36.txt \
 p37.txt \
 p38.txt \
 p39.txt \
 p4.txt \
 p40.txt \
 p41.txt \
 p42.txt \
 p43.txt \
 p44.txt \
 p45.txt \
 p46.txt \
 p47.txt \
 p48.txt \
 p49.txt \
 p5.txt \
 p50.txt \
 p51.txt \
 p52.txt \
 p53.txt \
 p54.txt \
 p55.txt \
 p56.txt \
 p57.txt \
 p58.txt \
 p59.txt \
 p6.txt \
 p60.txt \
 p61.txt \
 p62.txt \
 p63.txt \
 p7.txt \
 p8.txt \
 p9.txt
page.tq:
p0.txt:
p1.txt:
p10.txt:
p11.txt:
p12.txt:
p13.txt:
p14.txt:
p15.txt:
p16.txt:
p17.txt:
p18.txt:
p19.txt:
p2.txt:
p20.txt:
p21.txt:
p22.txt:
p23.txt:
p24.txt:
p25.txt:
p26.txt:
p27.txt:
p28.txt:
p29.txt:
p3.txt:
p30.txt:
p31.txt:
p32.txt:
p33.txt:
p34.txt:
p35.txt:
p36.txt:
p37.txt:
p38.txt:
p39.txt:
p4.txt:
p40.txt:
p41.txt:
p42.txt:
p43.txt:
p44.txt:
p45.txt:
p46.txt:
p47.txt:
p48.txt:
p49.txt:
p5.txt:
p50.txt:
p51.txt:
p52.txt:
p53.txt:
p54.txt:
p55.txt:
p56.txt:
p57.txt:
p58.txt:
p59.txt:
p6.txt:
p60.txt:
p61.txt:
p62.txt:
p63.txt:
p7.txt:
p8.txt:
p9.txt:
