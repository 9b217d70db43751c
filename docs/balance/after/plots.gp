# Draws the balance report's plots from its data files (gnuplot plots.gp).
set terminal pngcairo size 900,540 font 'Sans,11'
set grid
set key top right
set style fill solid 0.5 border -1
bin(x, w) = w * floor(x / w) + w / 2

set output 'round_lengths.png'
set title 'Round lengths (seconds of play, 10 s bins; longer than 600 s counted at 600)'
set xlabel 'seconds'
set ylabel 'share of rounds'
set xrange [0:600]
plot 'rounds_human_decline.dat' using (bin(($1 > 595 ? 595 : $1), 10)):(1.0/1500) smooth freq with steps lw 2 title 'human, declines the offer', \
     'rounds_human_continue.dat' using (bin(($1 > 595 ? 595 : $1), 10)):(1.0/1500) smooth freq with steps lw 2 title 'human, pays to continue', \
     'rounds_perfect_decline.dat' using (bin(($1 > 595 ? 595 : $1), 10)):(1.0/300) smooth freq with steps lw 2 title 'perfect, declines the offer', \
     'rounds_perfect_continue.dat' using (bin(($1 > 595 ? 595 : $1), 10)):(1.0/300) smooth freq with steps lw 2 title 'perfect, pays to continue'
unset xrange

set output 'scores.png'
set title 'Scores (bins of 20; above 1200 counted at 1200)'
set xlabel 'score'
set ylabel 'share of rounds'
set xrange [0:1200]
plot 'rounds_human_decline.dat' using (bin(($2 > 1190 ? 1190 : $2), 20)):(1.0/1500) smooth freq with steps lw 2 title 'human, declines the offer', \
     'rounds_human_continue.dat' using (bin(($2 > 1190 ? 1190 : $2), 20)):(1.0/1500) smooth freq with steps lw 2 title 'human, pays to continue', \
     'rounds_perfect_decline.dat' using (bin(($2 > 1190 ? 1190 : $2), 20)):(1.0/300) smooth freq with steps lw 2 title 'perfect, declines the offer', \
     'rounds_perfect_continue.dat' using (bin(($2 > 1190 ? 1190 : $2), 20)):(1.0/300) smooth freq with steps lw 2 title 'perfect, pays to continue'
unset xrange

set output 'earnings_per_minute.png'
set title 'Coins and tokens collected per minute of play (human, declines the offer)'
set xlabel 'per minute'
set ylabel 'share of rounds'
set xrange [0:15]
plot 'rounds_human_decline.dat' using (bin($3 * 60 / ($1 > 1 ? $1 : 1), 1)):(1.0/1500) smooth freq with boxes title 'coins (become Exp)', \
     'rounds_human_decline.dat' using (bin($4 * 60 / ($1 > 1 ? $1 : 1), 1)):(1.0/1500) smooth freq with boxes title 'tokens (become backend coins)'
unset xrange

set output 'continues.png'
set multiplot layout 1,2 title 'Paid continues per round (wallet 250 coins; each player pays up to its own price: 1, 2, 4 ... 128)'
set title 'continues bought'
set xlabel 'paid continues'
set ylabel 'share of rounds'
set boxwidth 0.35
set xrange [-0.5:8.5]
set key top left
plot 'rounds_human_continue.dat' using ($5 + -0.2):(1.0/1500) smooth freq with boxes title 'human, pays to continue', \
     'rounds_perfect_continue.dat' using ($5 + 0.2):(1.0/300) smooth freq with boxes title 'perfect, pays to continue'
set title 'their cost'
set xlabel 'backend coins paid in the round (0 at 0.8)'
set logscale x 2
set xrange [0.7:300]
plot 'rounds_human_continue.dat' using ($7 > 0 ? $7 : 0.8):(1.0/1500) smooth freq with linespoints lw 2 pt 7 title 'human, pays to continue', \
     'rounds_perfect_continue.dat' using ($7 > 0 ? $7 : 0.8):(1.0/300) smooth freq with linespoints lw 2 pt 7 title 'perfect, pays to continue'
unset logscale x
unset xrange
unset multiplot
set boxwidth
set key top right

set output 'economy_week.png'
set multiplot layout 1,2 title 'A player over a week (20 minutes of play a day)'
set key top left
set xlabel 'day'
set xrange [0:7]
set title 'Exp (from coins)'
set ylabel 'Exp'
plot 'economy.dat' using 1:2 with lines lw 2 title 'Exp earned', \
     10 with lines dt 2 title 'energy 10', \
     50 with lines dt 2 title 'Clone booster 50', \
     75 with lines dt 2 title 'Destroy booster 75'
set title 'backend coins (from tokens)'
set ylabel 'coins'
plot 'economy.dat' using 1:3 with lines lw 2 title 'coins', \
     10 with lines dt 2 title '100 Exp 10', \
     25 with lines dt 2 title 'skin 1 25', \
     50 with lines dt 2 title 'skin 2 50', \
     75 with lines dt 2 title 'skin 3 75', \
     100 with lines dt 2 title 'skin 4 100'
unset multiplot
unset xrange
set key top right

set output 'affordable.png'
set title 'Day on which the savings first cover each price (0: not within 7 days)'
set xlabel ''
set ylabel 'day'
set boxwidth 0.6
set yrange [0:8]
set xtics rotate by -30
set bmargin 7
plot 'prices.dat' using 0:4:xtic(1) with boxes notitle
