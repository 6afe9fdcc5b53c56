# How the time of each benchmark grows with the size of its file: the slope
# of the least-squares line through log(time) against log(size), over the
# sizes from 512 KiB up. One noisy size moves a fitted line little, where a
# ratio of two sizes would follow that one size's noise.
#
#   awk -F, -v goal=EXPONENT -f bench/growth-exponent.awk BENCH.csv
#
# reads Google Benchmark's CSV ("Load/524288_median",...,time,...), prints
# one line per benchmark, and exits 1 when any exponent exceeds the goal.
/_median/ {
  gsub(/"/, "", $1)
  split($1, name, "[/_]") # Load/524288_median: the benchmark, its size
  benchmark = name[1]
  size = name[2] + 0
  if (size >= 524288) {
    x = log(size); y = log($3)
    points[benchmark]++
    sum_x[benchmark] += x; sum_y[benchmark] += y
    sum_xx[benchmark] += x * x; sum_xy[benchmark] += x * y
  }
}
END {
  missed = 0
  for (benchmark in points) {
    n = points[benchmark]
    covariance = n * sum_xy[benchmark] - sum_x[benchmark] * sum_y[benchmark]
    variance = n * sum_xx[benchmark] - sum_x[benchmark] * sum_x[benchmark]
    slope = covariance / variance
    printf "  %s: time grows as size^%.3f from 512 KiB to 64 MiB (goal at most %.3f; 8 times the bytes in %.2f times as long)\n",
           benchmark, slope, goal, exp(slope * log(8))
    if (slope > goal)
      missed = 1
  }
  exit missed
}
