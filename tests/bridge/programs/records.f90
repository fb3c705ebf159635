! Internal files longer than 65,535 characters, integer input outside its kind's range, and
! one file that a second unit asks for under another name.
program records
  implicit none
  integer, parameter :: lengths(3) = [65535, 65536, 70000]
  character(len=:), allocatable :: line, back
  character(len=5) :: tail
  character(len=12) :: text
  integer :: i, n, ios, v4, num
  integer(8) :: v8
  logical :: opened

  do i = 1, 3
    n = lengths(i)
    allocate(character(len=n) :: line, back)
    write(line, '(A, TL3, A2, TR1, I1)', iostat=ios) repeat('a', n - 1), 'XY', 7
    read(line, '(A, TL5, A5)') back, tail
    write(*, '(1X,I6,I4,1X,A,2L2)') n, ios, tail, line(1:n - 4) == repeat('a', n - 4), &
        back == line
    deallocate(line, back)
  end do
  allocate(character(len=10000000) :: line)
  write(line, '(A, I6)') repeat(' ', 10000000 - 6), -12345
  read(line, *) v4
  write(*, '(1X,I9)') v4

  text = '2147483648'
  v4 = 5
  read(text, '(I10)', iostat=ios) v4
  write(*, '(1X,A,I6,I3)') 'I10', ios, v4
  text = ' 12345678901'
  read(text, '(I12)', iostat=ios) v8
  write(*, '(1X,A,I6,L2)') 'I12', ios, v8 == 12345678901_8

  open(3, file='one.dat', status='replace')
  open(4, file='./one.dat', iostat=ios)
  inquire(file='./one.dat', opened=opened, number=num)
  write(*, '(1X,A,I6,L2,I3)') 'two units', ios, opened, num
  open(4, file='./one.dat')
end program records
