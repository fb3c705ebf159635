! Whole arrays and sections in list-directed and formatted transfers, read and written, then
! STOP with a code.
program arrays
  implicit none
  integer :: i
  integer :: m(3, 2)
  real :: v(5)
  logical(1) :: flags(3) = [.true., .false., .true.]
  integer(2) :: small(4) = [1_2, -2_2, 300_2, -4000_2]

  m = reshape([(i, i = 1, 6)], [3, 2])
  v = [(real(i) / 4.0, i = 1, 5)]
  write(*, *) m
  write(*, *) m(2, :)
  write(*, '(1X, 3I3)') m(:, 2), m(1, 1)
  write(*, *) v(2:5:2)
  write(*, '(1X, 5F6.2)') v(5:1:-1)
  write(*, *) flags, small
  open(4, file='grid.txt', status='REPLACE')
  write(4, '(3I4)') transpose(m)
  close(4)
  open(4, file='grid.txt', status='OLD')
  read(4, *) m(1, :), m(2, :)
  close(4)
  write(*, *) m(1:2, :)
  stop 'arrays done'
end program arrays
