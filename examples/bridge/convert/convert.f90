! Internal files both ways: numbers written into character variables and read back out of
! them, and a character array as an internal file of several records.
program convert
  implicit none
  character(len=20) :: text
  character(len=8) :: cards(3)
  integer :: n, total, k(3)
  real(8) :: v

  write(text, '(I6, F10.4)') 42, 3.14159d0
  write(*, *) '[', text, ']'
  read(text, '(I6, F10.4)') n, v
  write(*, *) n, v
  text = '  7  8  9'
  read(text, *) k
  total = sum(k)
  write(*, *) 'sum', total
  write(cards, '(I8)') 10, 200, 3000
  write(*, '(1X, A)') cards
  read(cards, '(I8)') k
  write(*, *) k
end program convert
