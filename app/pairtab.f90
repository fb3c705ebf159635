! pairtab: reads a count and that many numbers from trial_in.dat, echoes
! them, and writes each number with its double to trial_out.dat.
program pairtab
  implicit none
  integer :: n
  integer :: i = 1
  real(8), allocatable :: seq_in(:), seq_out(:)

  open(3, file='trial_in.dat', status='UNKNOWN')
  read(3,*) n
  write(*,*) 'n=', n
  allocate(seq_in(n), seq_out(n))

  do
    read(3,*) seq_in(i)
    write(*,*) i, seq_in(i)
    if (i == n) exit
    i = i + 1
  end do

  close(3)

  seq_out = seq_in * 2.0d0

  open(2, file='trial_out.dat', status='REPLACE')
  write(2,*) n
  do i = 1, n
    write(2,*) seq_in(i), seq_out(i)
  end do
  close(2)

  deallocate(seq_in, seq_out)

end program pairtab
