! A formatted report: a heading, rows through a format with a repeated group, format reversion
! for a list longer than the format, tabs and skips, and E, F, G, I and L editing.
program tables
  implicit none
  integer :: i
  real(8) :: x(4) = [1.5d0, -0.25d0, 1234.5d0, 0.000125d0]
  integer :: counts(6) = [3, 14, 159, 2653, 58979, 7]
  logical :: big(4)

  big = x > 1.0d0
  open(8, file='table.txt', status='REPLACE')
  write(8, '(A, T20, A)') 'value', 'checks'
  write(8, '(I2, 1X, F9.3, 2X, E12.4, 1X, L1)') (i, x(i), x(i), big(i), i = 1, 4)
  ! Two groups of two per record; the list runs on into the group again.
  write(8, '(2(I6, :, ","))') counts
  write(8, '(3X, G12.5 / 3X, G12.5)') x(3), x(4)
  write(8, '(A, TR3, A, T2, A)') 'abc', 'def', 'X'
  close(8)
  write(*, '(1X, A)') 'table.txt written'
end program tables
