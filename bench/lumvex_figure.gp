# The worksheet figure as a teacher would make it with gnuplot's pngcairo
# terminal: the radiance of 1000, 3000, 5000, 7000 and 9000 K over the
# wavelength, the locus of the maxima and the visible band, 640 x 480 unless
# width and height are given (the font grows with the height, as the
# program's does), with the program's ranges, constants and sample grid (457
# samples per curve from 0.063 to 6 in steps of 0.013, the locus in half
# steps).
#
#   gnuplot -e "outfile='figure.png'; width=1920; height=1080" lumvex_figure.gp
if (!exists("outfile")) outfile = "lumvex_figure.png"
if (!exists("width")) width = 640
if (!exists("height")) height = 480
set terminal pngcairo size width,height font sprintf("Liberation Serif,%d", 11 * height / 480)
set encoding utf8
set output outfile

h = 6.6260755; c = 2.99792458; k = 1.38066
C1 = 2 * h * c * c * 100
C2 = h * c / k * 1000
B(l, T) = C1 / l**5 / (exp(C2 / T / l) - 1)
W(l) = C1 / l**5 / (exp(4.9650306306791325) - 1)

set xrange [-0.5:6]
set yrange [-10:150]
set xtics 0.5
set ytics 10
set xzeroaxis lt -1
set yzeroaxis lt -1
set border 0
set xtics axis nomirror
set ytics axis nomirror
set xlabel "Wellenlänge in 1000 nm"
set ylabel "Spektrale Strahldichte in W/(m*m*nm*sr)"
set key top right box
set object 1 rectangle from 0.39, 0 to 0.78, 150 fillcolor rgb "#C8C8B4" fillstyle solid border lc rgb "black" behind

plot sample [l=0.063:6:0.013] '+' using (l):(B(l, 1000)) with lines lw 2 lc rgb "#4B0000" title "1000 K", \
     [l=0.063:6:0.013] '+' using (l):(B(l, 3000)) with lines lw 2 lc rgb "#004B00" title "3000 K", \
     [l=0.063:6:0.013] '+' using (l):(B(l, 5000)) with lines lw 2 lc rgb "#00004B" title "5000 K", \
     [l=0.063:6:0.013] '+' using (l):(B(l, 7000)) with lines lw 2 lc rgb "#969632" title "7000 K", \
     [l=0.063:6:0.013] '+' using (l):(B(l, 9000)) with lines lw 2 lc rgb "#009696" title "9000 K", \
     [l=0.063:6:0.0065] '+' using (l):(W(l)) with lines lw 1 lc rgb "black" notitle
