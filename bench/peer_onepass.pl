#!/usr/bin/perl
# One-pass peer: one alternation regex (perl builds a trie) of all names over a
# lower-cased copy of the page, each match looked up in a hash.
use strict; use warnings;
my ($folder, $stem) = @ARGV;
open(my $d, '<:raw', "$folder/$stem.txt") or die; local $/; my $defs = <$d>; close $d;
my %table;
for my $line (split /\r\n/, $defs) {
  next if $line =~ /^;/ || $line !~ /=/ || $line =~ /^=/;
  my ($n, $v) = split /=/, $line, 2;
  $table{lc $n} //= $v;
}
open(my $p, '<:raw', "$folder/$stem.body") or die; my $text = <$p>; close $p;
my $low = lc $text;
my $rx = join '|', map { quotemeta } sort { length($b) <=> length($a) } keys %table;
$rx = qr/$rx/;
my ($out, $done) = ('', 0);
while ($low =~ /$rx/g) {
  my ($s, $e) = ($-[0], $+[0]);
  $out .= substr($text, $done, $s - $done) . $table{substr($low, $s, $e - $s)};
  $done = $e;
}
$out .= substr($text, $done);
binmode STDOUT; print $out;
